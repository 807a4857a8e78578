// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import QtQuick.Timeline
import Morvane
import GoldenTrace

// A SelectorNode crossfading between three states: a switch, a switch in the middle of the
// fade and a switch back, an index outside the list and back, a change of duration during a
// fade, an instant switch, the list reassigned and edited entry by entry, and a source
// destroyed while it fades.
Item {
    component State: Timeline {
        id: state
        property QtObject target
        property real x0
        property color c0
        property int n0
        startFrame: 0; endFrame: 100
        KeyframeGroup {
            target: state.target; property: "x"
            Keyframe { frame: 0; value: state.x0 }
            Keyframe { frame: 100; value: state.x0 + 10 }
        }
        KeyframeGroup {
            target: state.target; property: "colour"
            Keyframe { frame: 0; value: state.c0 }
            Keyframe { frame: 100; value: state.c0 }
        }
        KeyframeGroup {
            target: state.target; property: "count"
            Keyframe { frame: 0; value: state.n0 }
            Keyframe { frame: 100; value: state.n0 }
        }
    }

    TraceTarget { id: gauge }

    State { id: calm; target: gauge; x0: 0; c0: "#00ff00"; n0: 1 }
    State { id: alert; target: gauge; x0: 50; c0: "#ffff00"; n0: 2 }
    State { id: alarm; target: gauge; x0: 100; c0: "#ff0000"; n0: 3 }

    TimelineAnimation { id: calmCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: alertCycle; from: 0; to: 100; duration: 1000 }
    TimelineAnimation { id: alarmCycle; from: 0; to: 100; duration: 1000 }

    TimelineAnimationNode { id: calmNode; timeline: calm; animation: calmCycle; currentFrame: 0 }
    TimelineAnimationNode { id: alertNode; timeline: alert; animation: alertCycle; currentFrame: 50 }
    TimelineAnimationNode { id: alarmNode; timeline: alarm; animation: alarmCycle; currentFrame: 100 }

    SelectorNode {
        id: selector
        sources: [calmNode, alertNode, alarmNode]
        currentIndex: 0
        crossfadeDuration: 100
        outputEnabled: true
    }

    function step0() { selector.currentIndex = 1; return 3 }
    function step1() { selector.currentIndex = 2; return 2 }
    function step2() { selector.currentIndex = 1; alertNode.currentFrame = 60; return 8 }
    function step3() { selector.currentIndex = 5; return 3 }
    function step4() { return 5 }
    function step5() { selector.currentIndex = 0; return 2 }
    function step6() { selector.crossfadeDuration = 32; return 2 }
    function step7() { selector.crossfadeDuration = 0; selector.currentIndex = 2 }
    function step8() { selector.crossfadeDuration = 50; selector.sources = [alarmNode, calmNode]; return 1 }
    function step9() { selector.currentIndex = 1; return 1 }
    function step10() { selector.sources.push(alertNode); selector.sources[0] = alertNode; return 1 }
    function step11() { Trace.destroy(calmNode); return 2 }
    function step12() { selector.currentIndex = 2; return 4 }
    function step13() { selector.sources = []; return 1 }
}
