// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick3D
import QtQuick.Timeline
import Morvane
import CharacterAsset

// balsam's character with its walk clip either on a paused leaf at its default frame (-1,
// before the clip's start), or, as the oracle, applied by its own Timeline enabled at that frame
// at the same moment.
Node {
    id: root

    required property bool tree
    property alias character: character

    Character {
        id: character
        Component.onCompleted: {
            const clips = [];
            for (let i = 0; i < data.length; ++i) {
                if (data[i] instanceof Timeline && !clips.includes(data[i]))
                    clips.push(data[i]);
            }
            clips[0].enabled = false;
            if (root.tree) {
                leaf.timeline = clips[1];
            } else {
                clips[1].currentFrame = -1;
                clips[1].enabled = true;
            }
        }
    }

    TimelineAnimation { id: pausedAnimation }
    TimelineAnimationNode { id: leaf; animation: pausedAnimation; outputEnabled: true }
}
