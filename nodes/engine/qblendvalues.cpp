// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

// This file is compiled with floating-point contraction off: each product and each sum of a
// blend is rounded on its own, so that every target gives the same bits, with or without
// fused multiply-add.

#include "qblendvalues_p.h"

#include <QtCore/qrect.h>
#include <QtGui/qcolor.h>
#include <QtGui/qquaternion.h>
#include <QtGui/qvector2d.h>
#include <QtGui/qvector3d.h>
#include <QtGui/qvector4d.h>

#include <cmath>
#include <limits>

namespace {

// The single-precision weight, and that weight widened back for the double-precision rules.
struct Weight
{
    explicit Weight(qreal weight) : w(float(weight)), iw(1.0f - w), W(w), iW(1.0 - W) { }

    float mix(float a, float b) const { return iw * a + w * b; }
    double mix(double a, double b) const { return iW * a + W * b; }
    // The base plus the scaled change from the reference to the additive value.
    float add(float base, float additive, float reference) const
    {
        return base + w * (additive - reference);
    }
    double add(double base, double additive, double reference) const
    {
        return base + W * (additive - reference);
    }

    float w;
    float iw;
    double W;
    double iW;
};

int saturated(qint64 value)
{
    return int(qBound(qint64(std::numeric_limits<int>::min()), value,
                      qint64(std::numeric_limits<int>::max())));
}

// Truncation toward zero that is defined for every float: NaN gives 0, values beyond the
// range of int saturate.
int truncated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return int(value);
}

// The channels are read as one QRgb: what red(), green(), blue() and alpha() give, in one call
// instead of four.
QColor blendColor(const QColor &a, const QColor &b, const Weight &k)
{
    const QRgb from = a.rgba();
    const QRgb to = b.rgba();
    const auto channel = [&k](int x, int y) { return truncated(k.mix(float(x), float(y))); };
    return QColor(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                  channel(qBlue(from), qBlue(to)), channel(qAlpha(from), qAlpha(to)));
}

// Widths and heights in 64 bits: QRect's own int arithmetic can overflow at the extremes.
float extent(int first, int last)
{
    return float(qint64(last) - first + 1);
}

QRect rectOf(int left, int top, int width, int height)
{
    return QRect(QPoint(left, top),
                 QPoint(saturated(qint64(left) + width - 1), saturated(qint64(top) + height - 1)));
}

QRect blendRect(const QRect &a, const QRect &b, const Weight &k)
{
    const auto field = [&k](float from, float to) { return truncated(k.mix(from, to)); };
    const int left = field(float(a.left()), float(b.left()));
    const int top = field(float(a.top()), float(b.top()));
    const int width = field(extent(a.left(), a.right()), extent(b.left(), b.right()));
    const int height = field(extent(a.top(), a.bottom()), extent(b.top(), b.bottom()));
    return rectOf(left, top, width, height);
}

QRectF blendRectF(const QRectF &a, const QRectF &b, const Weight &k)
{
    return QRectF(k.mix(a.x(), b.x()), k.mix(a.y(), b.y()), k.mix(a.width(), b.width()),
                  k.mix(a.height(), b.height()));
}

QColor addColor(const QColor &base, const QColor &additive, const QColor &reference,
                const Weight &k)
{
    const auto channel = [&k](int b, int a, int r) {
        return qBound(0, truncated(k.add(float(b), float(a), float(r))), 255);
    };
    const QRgb b = base.rgba();
    const QRgb a = additive.rgba();
    const QRgb r = reference.rgba();
    return QColor(channel(qRed(b), qRed(a), qRed(r)), channel(qGreen(b), qGreen(a), qGreen(r)),
                  channel(qBlue(b), qBlue(a), qBlue(r)), channel(qAlpha(b), qAlpha(a), qAlpha(r)));
}

QRect addRect(const QRect &base, const QRect &additive, const QRect &reference, const Weight &k)
{
    const auto field = [&k](float b, float a, float r) { return truncated(k.add(b, a, r)); };
    const auto width = [](const QRect &rect) { return extent(rect.left(), rect.right()); };
    const auto height = [](const QRect &rect) { return extent(rect.top(), rect.bottom()); };
    const int left = field(float(base.left()), float(additive.left()), float(reference.left()));
    const int top = field(float(base.top()), float(additive.top()), float(reference.top()));
    return rectOf(left, top, field(width(base), width(additive), width(reference)),
                  field(height(base), height(additive), height(reference)));
}

QRectF addRectF(const QRectF &base, const QRectF &additive, const QRectF &reference,
                const Weight &k)
{
    return QRectF(k.add(base.x(), additive.x(), reference.x()),
                  k.add(base.y(), additive.y(), reference.y()),
                  k.add(base.width(), additive.width(), reference.width()),
                  k.add(base.height(), additive.height(), reference.height()));
}

// The change from the reference to the additive rotation, the shorter way round, scaled by
// moving from the identity toward it (past it above 1), then applied after the base.
QQuaternion addQuaternion(const QQuaternion &base, const QQuaternion &additive,
                          const QQuaternion *reference, const Weight &k)
{
    QQuaternion change = reference ? reference->normalized().conjugated() * additive : additive;
    if (change.scalar() < 0)
        change = -change;
    const QQuaternion scaled(k.iw + k.w * change.scalar(), k.w * change.x(), k.w * change.y(),
                             k.w * change.z());
    return (base * scaled.normalized()).normalized();
}

// What qvariant_cast() gives, read in place when the value already has the type: the type
// comparison and the conversion dispatch would cost more than the blend itself.
template<typename T> Q_ALWAYS_INLINE T valueOf(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    return holdsType(d, qMetaTypeId<T>()) ? d.get<T>() : qvariant_cast<T>(value);
}

// toDouble(), toFloat() or toInt(), read in place when the value already has the type.
template<typename T, T (QVariant::*convert)(bool *) const> T number(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    return holdsType(d, qMetaTypeId<T>()) ? d.get<T>() : (value.*convert)(nullptr);
}

double toDouble(const QVariant &value)
{
    return number<double, &QVariant::toDouble>(value);
}

float toFloat(const QVariant &value)
{
    return number<float, &QVariant::toFloat>(value);
}

int toInt(const QVariant &value)
{
    return number<int, &QVariant::toInt>(value);
}

} // namespace

QVariant blendValues(const QVariant &first, const QVariant &second, qreal weight)
{
    QVariant result;
    blendValuesInto(result, first, second, weight);
    return result;
}

// Both values are read in full before result is written, so result may be one of them.
void blendValuesInto(QVariant &result, const QVariant &first, const QVariant &second, qreal weight)
{
    const Weight k(weight);
    // Most animated properties are reals: two of them into a third take no call at all.
    const QVariant::Private &a = first.data_ptr();
    const QVariant::Private &b = second.data_ptr();
    QVariant::Private &r = result.data_ptr();
    if (holdsType(a, QMetaType::Double) && holdsType(b, QMetaType::Double)
        && holdsType(r, QMetaType::Double)) {
        r.set(k.mix(a.get<double>(), b.get<double>()));
        return;
    }
    switch (a.typeId()) {
    case QMetaType::QVector2D: {
        const auto a = valueOf<QVector2D>(first);
        const auto b = valueOf<QVector2D>(second);
        return storeValue(result, QVector2D(k.mix(a.x(), b.x()), k.mix(a.y(), b.y())));
    }
    case QMetaType::QVector3D: {
        const auto a = valueOf<QVector3D>(first);
        const auto b = valueOf<QVector3D>(second);
        return storeValue(result,
                          QVector3D(k.mix(a.x(), b.x()), k.mix(a.y(), b.y()), k.mix(a.z(), b.z())));
    }
    case QMetaType::QVector4D: {
        const auto a = valueOf<QVector4D>(first);
        const auto b = valueOf<QVector4D>(second);
        return storeValue(result,
                          QVector4D(k.mix(a.x(), b.x()), k.mix(a.y(), b.y()), k.mix(a.z(), b.z()),
                                    k.mix(a.w(), b.w())));
    }
    case QMetaType::QQuaternion:
        return storeValue(
            result,
            QQuaternion::nlerp(valueOf<QQuaternion>(first), valueOf<QQuaternion>(second), k.w));
    case QMetaType::QColor:
        return storeValue(result, blendColor(valueOf<QColor>(first), valueOf<QColor>(second), k));
    case QMetaType::Int:
        return storeValue(result, k.mix(float(toInt(first)), float(toInt(second))));
    case QMetaType::Double:
        return storeValue(result, k.mix(toDouble(first), toDouble(second)));
    case QMetaType::QRect:
        return storeValue(result, blendRect(valueOf<QRect>(first), valueOf<QRect>(second), k));
    case QMetaType::QRectF:
        return storeValue(result, blendRectF(valueOf<QRectF>(first), valueOf<QRectF>(second), k));
    case QMetaType::Float:
        return storeValue(result, k.mix(toFloat(first), toFloat(second)));
    case QMetaType::Bool:
        return storeValue(
            result, k.mix(first.toBool() ? 1.0f : 0.0f, second.toBool() ? 1.0f : 0.0f) >= 0.5f);
    default:
        result = QVariant();
    }
}

// Every value is read in full before result is written, so result may be one of them.
void addValuesInto(QVariant &result, const QVariant &base, const QVariant &additive,
                   const QVariant &reference, qreal weight)
{
    const Weight k(weight);
    // A missing reference stands for a change of the additive value from zero.
    const bool relative = !reference.isNull();
    const auto read = [relative, &reference](auto zero) {
        return relative ? valueOf<decltype(zero)>(reference) : zero;
    };
    // Reals first, as in a blend.
    const QVariant::Private &b = base.data_ptr();
    const QVariant::Private &a = additive.data_ptr();
    QVariant::Private &r = result.data_ptr();
    const auto real = [](const QVariant::Private &d) { return holdsType(d, QMetaType::Double); };
    if (real(b) && real(a) && real(r) && (!relative || real(reference.data_ptr()))) {
        r.set(k.add(b.get<double>(), a.get<double>(), read(0.0)));
        return;
    }
    switch (b.typeId()) {
    case QMetaType::QVector2D: {
        const auto b = valueOf<QVector2D>(base);
        const auto a = valueOf<QVector2D>(additive);
        const auto r = read(QVector2D());
        return storeValue(result,
                          QVector2D(k.add(b.x(), a.x(), r.x()), k.add(b.y(), a.y(), r.y())));
    }
    case QMetaType::QVector3D: {
        const auto b = valueOf<QVector3D>(base);
        const auto a = valueOf<QVector3D>(additive);
        const auto r = read(QVector3D());
        return storeValue(result,
                          QVector3D(k.add(b.x(), a.x(), r.x()), k.add(b.y(), a.y(), r.y()),
                                    k.add(b.z(), a.z(), r.z())));
    }
    case QMetaType::QVector4D: {
        const auto b = valueOf<QVector4D>(base);
        const auto a = valueOf<QVector4D>(additive);
        const auto r = read(QVector4D());
        return storeValue(result,
                          QVector4D(k.add(b.x(), a.x(), r.x()), k.add(b.y(), a.y(), r.y()),
                                    k.add(b.z(), a.z(), r.z()), k.add(b.w(), a.w(), r.w())));
    }
    case QMetaType::QQuaternion: {
        const auto r = valueOf<QQuaternion>(reference);
        return storeValue(result,
                          addQuaternion(valueOf<QQuaternion>(base), valueOf<QQuaternion>(additive),
                                        relative ? &r : nullptr, k));
    }
    case QMetaType::QColor:
        return storeValue(result,
                          addColor(valueOf<QColor>(base), valueOf<QColor>(additive),
                                   read(QColor(0, 0, 0, 0)), k));
    case QMetaType::Int:
        return storeValue(result,
                          k.add(float(toInt(base)), float(toInt(additive)), float(read(0))));
    case QMetaType::Double:
        return storeValue(result, k.add(toDouble(base), toDouble(additive), read(0.0)));
    case QMetaType::QRect:
        return storeValue(
            result,
            addRect(valueOf<QRect>(base), valueOf<QRect>(additive), read(QRect(0, 0, 0, 0)), k));
    case QMetaType::QRectF:
        return storeValue(
            result, addRectF(valueOf<QRectF>(base), valueOf<QRectF>(additive), read(QRectF()), k));
    case QMetaType::Float:
        return storeValue(result, k.add(toFloat(base), toFloat(additive), read(0.0f)));
    default:
        if (&result != &base)
            result = base;
    }
}

QVariant addValues(const QVariant &base, const QVariant &additive, const QVariant &reference,
                   qreal weight)
{
    QVariant result;
    addValuesInto(result, base, additive, reference, weight);
    return result;
}
