// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick3D
import QtQuick.Timeline
import Morvane
import CharacterAsset

// balsam's character, unchanged, and a blend of two of its clips. The test gives the leaves
// their Timelines; the animations stay stopped, so the test sets each leaf's frame.
Node {
    property alias character: character
    property alias first: first
    property alias second: second
    property alias blend: blend

    Character { id: character }

    TimelineAnimation { id: firstAnimation }
    TimelineAnimation { id: secondAnimation }
    TimelineAnimationNode { id: first; animation: firstAnimation }
    TimelineAnimationNode { id: second; animation: secondAnimation }
    BlendAnimationNode { id: blend; source1: first; source2: second }
}
