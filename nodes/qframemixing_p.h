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

// The write order of a blend whose second input holds keys that the first does not: the first
// input's order, then the keys of the second's order that the first's does not hold.
QList<QQmlProperty> blendOrder(const QList<QQmlProperty> &firstOrder,
                               const QList<QQmlProperty> &secondOrder);

// The write order of properties written one after another in the order of keys, where a later
// write of a property overrides the earlier ones: each key at its last occurrence.
QList<QQmlProperty> lastOccurrences(const QList<QQmlProperty> &keys);

} // namespace QFrameMixing

#endif // QFRAMEMIXING_P_H
