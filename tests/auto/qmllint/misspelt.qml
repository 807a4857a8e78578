// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

import QtQuick
import Morvane

Item {
    BlendAnimationNode {
        wieght: 0.5
    }
}
