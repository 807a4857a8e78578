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

#include "qframeslots_p.h"

#include <QtCore/qhash.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqmlproperty.h>

class QPropertyMask;

// The one place where frame data are mixed: every node that combines inputs calls these, so
// the rules for each property (and for properties that only one input holds) are the same in
// every node. With a mask, only the properties that it contains are mixed; every other
// property is the first input's, and is left out where the first input lacks it. result may
// be the first input. blend and take return whether the result holds properties that only the
// second input holds (see blendOrder).
namespace QFrameMixing {

using FrameData = QHash<QQmlProperty, QVariant>;

// first and second mixed at a weight strictly between 0 and 1: a property that both hold is
// blended by its type, one that only one of them holds keeps that value.
bool blend(FrameData &result, const FrameData &first, const FrameData &second, qreal weight,
           const QPropertyMask *mask = nullptr);

// The per-frame path of blend() without a mask, for tables that hold the same keys in the same
// order, given by where their values stand: each value of result (which may be first, and whose storage
// is its holder's alone) becomes the blend of first's and second's in the same slot.
void blendSlots(const QFrameSlots::Slots &result, const QFrameSlots::Slots &first,
                const QFrameSlots::Slots &second, qreal weight);

// The same for add() without a mask or a reference.
void addSlots(const QFrameSlots::Slots &result, const QFrameSlots::Slots &base,
              const QFrameSlots::Slots &additive, qreal weight);

// The per-frame path of copy(), for tables that hold the same keys in the same order: each value
// of result (whose storage is its holder's alone) becomes source's in the same slot, a real
// stored where it stands.
void copySlots(const QFrameSlots::Slots &result, const QFrameSlots::Slots &source);

// Whether two tables hold the same keys in the same order.
bool sameLayout(const FrameData &table, const FrameData &other);

// second in place of first inside the mask: what a blend at a weight of 1 is under a mask.
bool take(FrameData &result, const FrameData &first, const FrameData &second,
          const QPropertyMask *mask);

// base plus weight (above 0) times the change of additive from reference, property by
// property. Properties that the base lacks are left out; where the reference lacks a property,
// the additive value is the change itself.
void add(FrameData &result, const FrameData &base, const FrameData &additive,
         const FrameData &reference, qreal weight, const QPropertyMask *mask = nullptr);

// source's entries into result, which ends up with a storage of its own: a producer whose
// table is not shared updates it in place, so taking its table whole costs it that. Returns
// whether result kept its storage.
bool copy(FrameData &result, const FrameData &source);

// The write order of a blend whose second input holds keys that the first does not: the first
// input's order, then the keys of the second's order that the first's does not hold.
QList<QQmlProperty> blendOrder(const QList<QQmlProperty> &firstOrder,
                               const QList<QQmlProperty> &secondOrder);

// The write order of properties written one after another in the order of keys, where a later
// write of a property overrides the earlier ones: each key at its last occurrence.
QList<QQmlProperty> lastOccurrences(const QList<QQmlProperty> &keys);

} // namespace QFrameMixing

#endif // QFRAMEMIXING_P_H
