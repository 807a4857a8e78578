// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QFRAMEMIXING_P_H
#define QFRAMEMIXING_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qhash.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqmlproperty.h>

// The one place where frame data are mixed: every node that combines inputs calls these, so
// the rules for each property (and for properties that only one input holds) are the same in
// every node.
namespace QFrameMixing {

using FrameData = QHash<QQmlProperty, QVariant>;

// first and second mixed at a weight strictly between 0 and 1: a property that both hold is
// blended by its type, one that only one of them holds keeps that value. result may be first.
void blend(FrameData &result, const FrameData &first, const FrameData &second, qreal weight);

} // namespace QFrameMixing

#endif // QFRAMEMIXING_P_H
