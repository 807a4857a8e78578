// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane

// A figure held in a walk pose, and a wave played once over it: the shot runs over 160 ms,
// ten steps of the test's clock.
Item {
    id: root

    QtObject {
        id: figure
        objectName: "figure"
        property real x
        property real arm
    }

    Timeline {
        id: walk
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "x"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
        KeyframeGroup {
            target: figure; property: "arm"
            Keyframe { frame: 0; value: 10 }
            Keyframe { frame: 100; value: 10 }
        }
    }
    Timeline {
        id: wave
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: figure; property: "x"
            Keyframe { frame: 0; value: 1000 }
            Keyframe { frame: 100; value: 2000 }
        }
        KeyframeGroup {
            target: figure; property: "arm"
            Keyframe { frame: 0; value: 0 }
            Keyframe { frame: 100; value: 100 }
        }
    }

    TimelineAnimation { id: walkCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: waveOnce; objectName: "waveOnce"; from: 0; to: 100; duration: 160 }

    TimelineAnimationNode { id: walkNode; objectName: "walkNode"; timeline: walk; animation: walkCycle; currentFrame: 50 }
    TimelineAnimationNode { id: waveNode; objectName: "waveNode"; timeline: wave; animation: waveOnce; currentFrame: 30 }

    PropertyMask { id: armOnly; objectName: "armOnly"; targets: [figure]; properties: ["arm"] }

    OneShotNode {
        id: shot
        objectName: "shot"
        base: walkNode
        shot: waveNode
        fadeIn: 32
        fadeOut: 32
        outputEnabled: true
    }
}
