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

class QPropertyMask;

// The one place where frame data are mixed: every node that combines inputs calls these, so
// the rules for each property (and for properties that only one input holds) are the same in
// every node. With a mask, only the properties that it contains are mixed; every other
// property is the first input's, and is left out where the first input lacks it. result may
// be the first input, and its slots are in the first input's order, followed by the properties
// that only the second input holds, in the second's order. blend and take return whether it
// holds any of those.
namespace QFrameMixing {

using Slots = QFrameSlots;

// first and second mixed at a weight strictly between 0 and 1: a property that both hold is
// blended by its type, one that only one of them holds keeps that value.
bool blend(Slots &result, const Slots &first, const Slots &second, qreal weight,
           const QPropertyMask *mask = nullptr);

// The per-frame path of blend() without a mask, for tables that hold the same keys in the same
// order: each value of result (which may be first, and whose storage is its holder's alone)
// becomes the blend of first's and second's in the same slot.
void blendSlots(Slots &result, const Slots &first, const Slots &second, qreal weight);

// The same for add() without a mask or a reference.
void addSlots(Slots &result, const Slots &base, const Slots &additive, qreal weight);

// The per-frame path of copy(), for tables that hold the same keys in the same order: each value
// of result (whose storage is its holder's alone) becomes source's in the same slot, a real
// stored where it stands.
void copySlots(Slots &result, const Slots &source);

// Whether two tables hold the same keys in the same order.
bool sameLayout(const Slots &table, const Slots &other);

// second in place of first inside the mask: what a blend at a weight of 1 is under a mask.
bool take(Slots &result, const Slots &first, const Slots &second, const QPropertyMask *mask);

// base plus weight (above 0) times the change of additive from reference, property by
// property. Properties that the base lacks are left out; where the reference lacks a property,
// the additive value is the change itself.
void add(Slots &result, const Slots &base, const Slots &additive, const Slots &reference,
         qreal weight, const QPropertyMask *mask = nullptr);

// source's slots into result, which ends up with a storage of its own: a producer whose
// table is not shared updates it in place, so taking its table whole costs it that.
void copy(Slots &result, const Slots &source);

} // namespace QFrameMixing

#endif // QFRAMEMIXING_P_H
