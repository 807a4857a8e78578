// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick3D
import QtQuick.Timeline
import Morvane
import CharacterAsset

// balsam's character, unchanged, and the nodes that the test drives over its clips. The test
// gives the leaves their Timelines; the animations stay stopped, so the test sets each leaf's
// frame.
Node {
    property alias character: character
    property alias first: first
    property alias second: second
    property alias blend: blend
    property alias walk: walk
    property alias wave: wave
    property alias armMask: armMask
    property alias waving: waving
    property alias nod: nod
    property alias rest: rest
    property alias nodded: nodded

    Character { id: character }

    TimelineAnimation { id: firstAnimation }
    TimelineAnimation { id: secondAnimation }
    TimelineAnimationNode { id: first; animation: firstAnimation }
    TimelineAnimationNode { id: second; animation: secondAnimation }
    BlendAnimationNode { id: blend; source1: first; source2: second }

    TimelineAnimation { id: walkAnimation }
    TimelineAnimationNode { id: walk; animation: walkAnimation }

    TimelineAnimation { id: waveAnimation }
    TimelineAnimationNode { id: wave; animation: waveAnimation }
    PropertyMask { id: armMask; descendants: true }
    BlendAnimationNode { id: waving; source1: walk; source2: wave; weight: 1; mask: armMask }

    TimelineAnimation { id: nodAnimation }
    TimelineAnimation { id: restAnimation }
    TimelineAnimationNode { id: nod; animation: nodAnimation }
    TimelineAnimationNode { id: rest; animation: restAnimation }
    AdditiveAnimationNode { id: nodded; base: walk; additive: nod; reference: rest }
}
