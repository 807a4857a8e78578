// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qblendvalues_p.h"

#include <QtCore/qrandom.h>
#include <QtCore/qrect.h>
#include <QtGui/qcolor.h>
#include <QtGui/qquaternion.h>
#include <QtGui/qvector2d.h>
#include <QtGui/qvector3d.h>
#include <QtGui/qvector4d.h>
#include <QtTest/qtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Compares object bytes, so 0.0 and -0.0 differ although == calls them equal, and a NaN matches a
// NaN with the same bits. Padding bytes would be compared too, so T must be a type without
// padding, such as float, double or a plain group of them.
template<typename T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Bit for bit, where any two NaNs count as equal: the sign of a NaN that an operation makes
// differs between processors.
template<typename T>
bool sameNumber(T a, T b)
{
    // The byte comparison comes first so that zeros of opposite sign stay different; the NaN test
    // then admits pairs that differ in sign or payload.
    return sameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// Goes component by component so that a NaN in one place is accepted there while the others still
// have to match exactly. Shorter vectors arrive widened by toVector4D(), which fills the missing
// components with zeros on both sides.
bool sameVector(const QVector4D &a, const QVector4D &b)
{
    return sameNumber(a.x(), b.x()) && sameNumber(a.y(), b.y()) && sameNumber(a.z(), b.z())
            && sameNumber(a.w(), b.w());
}

// Equal in type and, for floating-point contents, bit for bit.
bool identical(const QVariant &a, const QVariant &b)
{
    // QVariant's == converts between numeric types, so a float 2.5 would equal a double 2.5.
    // Checking the type first is what lets a row prove that an int blend yields a float.
    if (a.metaType() != b.metaType())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::Float:
        return sameNumber(a.toFloat(), b.toFloat());
    case QMetaType::Double:
        return sameNumber(a.toDouble(), b.toDouble());
    case QMetaType::QVector2D:
        return sameVector(a.value<QVector2D>().toVector4D(), b.value<QVector2D>().toVector4D());
    case QMetaType::QVector3D:
        return sameVector(a.value<QVector3D>().toVector4D(), b.value<QVector3D>().toVector4D());
    case QMetaType::QVector4D:
        return sameVector(a.value<QVector4D>(), b.value<QVector4D>());
    // Quaternions and QRectF get the strict byte test, without the NaN allowance. QRectF's own ==
    // is fuzzy and would hide a rounding difference.
    case QMetaType::QQuaternion:
        return sameBits(a.value<QQuaternion>(), b.value<QQuaternion>());
    case QMetaType::QRectF:
        return sameBits(a.toRectF(), b.toRectF());
    // Bool, QColor, QRect and string values compare exactly with ==. Two invalid variants also
    // land here and count as equal, which the rows for types that are not blended rely on.
    default:
        return a == b;
    }
}

// The blend as the rules state it, each product and the sum rounded on its own. The volatile
// stores force every rounding, whatever the compiler's contraction settings.
float referenceBlend(float a, float b, qreal weight)
{
    // The weight is narrowed to float before anything else, so 0.99999999 becomes 1.0f and iw
    // becomes 0. With a = 0, b = 10 and weight 0.25 the steps are 0.75 * 0 = 0, 0.25 * 10 = 2.5,
    // sum 2.5.
    volatile float w = float(weight);
    volatile float iw = 1.0f - w;
    volatile float first = iw * a;
    volatile float second = w * b;
    volatile float sum = first + second;
    return sum;
}

// The double form still passes the weight through float and widens it again: 0.1 turns into
// 0.10000000149011612. From there on the arithmetic is in double.
double referenceBlend(double a, double b, qreal weight)
{
    volatile double w = double(float(weight));
    volatile double iw = 1.0 - w;
    volatile double first = iw * a;
    volatile double second = w * b;
    volatile double sum = first + second;
    return sum;
}

// The additive rules as stated, each operation rounded on its own.
float referenceAdd(float base, float additive, float reference, qreal weight)
{
    // The difference is taken first, then scaled, then added; another order would round
    // differently. For base 10, additive 3, reference 5 and weight 1.5 the change is -2, scaled
    // -3, and the sum 7. An infinite weight with a change of 0 gives NaN.
    volatile float w = float(weight);
    volatile float change = additive - reference;
    volatile float scaled = w * change;
    volatile float sum = base + scaled;
    return sum;
}

// Same steps in double, again with a weight that has been rounded to float first.
double referenceAdd(double base, double additive, double reference, qreal weight)
{
    volatile double w = double(float(weight));
    volatile double change = additive - reference;
    volatile double scaled = w * change;
    volatile double sum = base + scaled;
    return sum;
}

// Expected value of one 8-bit colour channel: add in float, clamp to 0..255, then drop the
// fraction. A base of 200 with additive 255, reference 0 and weight 1 sums to 455 and gives 255; a
// sum of 1.5 gives 1.
int referenceChannel(int base, int additive, int reference, qreal weight)
{
    const float sum = referenceAdd(float(base), float(additive), float(reference), weight);
    // NaN is sorted out and the range limited before the cast, because converting a NaN or an
    // out-of-range float to int is undefined. Infinite sums therefore end at 0 or 255.
    return qIsNaN(sum) ? 0 : int(qBound(0.0f, sum, 255.0f));
}

// Expected additive rotation: find the turn from reference to additive, scale it by blending from
// the identity, and multiply it onto the right of the base. A null reference means that additive
// already is the turn.
QQuaternion referenceAdd(const QQuaternion &base, const QQuaternion &additive,
                         const QQuaternion *reference, qreal weight)
{
    // The conjugate is the inverse for a unit quaternion only, hence the normalisation of the
    // reference before it.
    QQuaternion change = reference ? reference->normalized().conjugated() * additive : additive;
    // q and -q are the same rotation, but a blend from the identity takes a different path to
    // each. Making the scalar non-negative selects the turn of at most 180 degrees.
    if (change.scalar() < 0)
        change = -change;
    volatile float w = float(weight);
    // The identity is (1, 0, 0, 0), so 1 - w reaches the scalar alone and x, y, z are just scaled.
    // For a 60 degree turn about y at 0.5, the scalar is 0.5 + 0.433 = 0.933 and y is 0.25, which
    // is 30 degrees once normalised. Above 1, iw is negative and the turn extrapolates.
    volatile float iw = 1.0f - w;
    volatile float part = w * change.scalar();
    volatile float scalar = iw + part;
    volatile float x = w * change.x();
    volatile float y = w * change.y();
    volatile float z = w * change.z();
    // The inner normalisation restores unit length after the linear blend, the outer one covers a
    // base that is not of unit length. Both affect the last bits, which the tests compare.
    return (base * QQuaternion(scalar, x, y, z).normalized()).normalized();
}

} // namespace

// Checks blendValues() and addValues(), with their Into variants, in two ways: tables of
// hand-picked cases with known results, and seeded random operands compared with the reference
// functions above. Qt Test runs rules(), nanWeight() and additiveRules() once per row of the
// matching _data() slot. The class holds no state, so the slots don't depend on their order.
class tst_BlendValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void nanWeight_data();
    void nanWeight();
    void floatsRoundAsStated();
    void doublesRoundAsStated();
    void colourChannelsTruncateAsStated();
    void additiveRules_data();
    void additiveRules();
    void quaternionTakesTheShorterWay();
    void quaternionResultIsNormalised();
    void additionsRoundAsStated();
};

// Column names and types have to agree with the QFETCH lines in rules(), and the values of a row
// are streamed in column order.
void tst_BlendValues::rules_data()
{
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<QVariant>("expected");

    const QVariant t(true), f(false);
    // At exactly 0.5 the result is the logical or of both values; below it the first value counts
    // and above it the second.
    QTest::newRow("bool at 0.5: true if either is") << f << t << 0.5 << t;
    QTest::newRow("bool at 0.5, reversed") << t << f << 0.5 << t;
    QTest::newRow("bool at 0.5, both false") << f << f << 0.5 << f;
    // Just below 0.5 floats are about 3e-8 apart. 0.49999999 is 1e-8 away and rounds up to 0.5f,
    // while 0.4999999 in the next row is 1e-7 away and stays below.
    QTest::newRow("bool at 0.49999999 rounds to 0.5") << f << t << 0.49999999 << t;
    QTest::newRow("bool at 0.4999999 keeps the first") << t << f << 0.4999999 << t;
    QTest::newRow("bool at 0.4999999, first false") << f << t << 0.4999999 << f;
    QTest::newRow("bool at 0.5000001 takes the second") << t << f << 0.5000001 << f;

    QTest::newRow("int blends to float") << QVariant(0) << QVariant(10) << 0.25
                                         << QVariant(2.5f);
    // 16777217 is 2^24 + 1, which float cannot hold; it becomes 16777216. The two halves of
    // 8388608 then add up to 16777216.
    QTest::newRow("int beyond 2^24 loses low bits")
            << QVariant(16777217) << QVariant(16777217) << 0.5 << QVariant(16777216.0f);
    // The weight rounds to 1.0f, and in the next row 1e-50 rounds to 0. Even at these ends the
    // result must be a float, not the untouched int operand.
    QTest::newRow("int at 0.99999999 is the second, as float")
            << QVariant(3) << QVariant(7) << 0.99999999 << QVariant(7.0f);
    QTest::newRow("int at 1e-50 is the first, as float")
            << QVariant(3) << QVariant(7) << 1e-50 << QVariant(3.0f);
    // The second value is converted to the type of the first before blending: 9.4 is read as 9,
    // and half of it is 4.5. Blending 9.4 itself would give 4.7.
    QTest::newRow("int with double second is read as int")
            << QVariant(0) << QVariant(9.4) << 0.5 << QVariant(4.5f);
    // A failed conversion supplies 0 instead of stopping the blend, so 0.5 * 8 + 0.5 * 0 = 4.
    QTest::newRow("int with unconvertible second reads 0")
            << QVariant(8) << QVariant(QStringLiteral("x")) << 0.5 << QVariant(4.0f);

    QTest::newRow("double uses the single-precision weight")
            << QVariant(0.0) << QVariant(1.0) << 0.1 << QVariant(0.10000000149011612);
    QTest::newRow("double with int second") << QVariant(1.0) << QVariant(2) << 0.5
                                            << QVariant(1.5);
    QTest::newRow("float") << QVariant(1.0f) << QVariant(3.0f) << 0.5 << QVariant(2.0f);

    // Half of 255 is 127.5, and dropping the fraction leaves 127; rounding to nearest would give
    // 128. Alpha is treated like the other channels.
    QTest::newRow("colour channels truncate") << QVariant(QColor(0, 0, 0, 0))
                                              << QVariant(QColor(255, 255, 255, 255)) << 0.5
                                              << QVariant(QColor(127, 127, 127, 127));
    // As floats, 1/3 is slightly high and 1 - w slightly low. The products come to 169.99998 and
    // 85, the sum to 254.99998, one step below 255, and truncation makes that 254.
    QTest::newRow("colour 255 with itself at 1/3 gives 254")
            << QVariant(QColor(255, 255, 255)) << QVariant(QColor(255, 255, 255)) << 1.0 / 3
            << QVariant(QColor(254, 254, 254, 254));
    // QColor's == compares the colour spec as well, so a result left in HSV would fail here even
    // with the same visible colour.
    QTest::newRow("hsv colour comes out rgb")
            << QVariant(QColor::fromHsv(0, 255, 255)) << QVariant(QColor::fromHsl(0, 255, 128))
            << 0.5 << QVariant(QColor(255, 0, 0, 255));
    QTest::newRow("colour with a colour name second")
            << QVariant(QColor(0, 0, 0)) << QVariant(QStringLiteral("#ff0000")) << 0.5
            << QVariant(QColor(127, 0, 0, 255));
    // An invalid QColor reads as black with alpha 255. The colour channels are therefore 0.5 * 200
    // = 100, and alpha is 0.5 * 100 + 0.5 * 255 = 177.5, cut to 177.
    QTest::newRow("colour with unconvertible second reads invalid colour")
            << QVariant(QColor(200, 200, 200, 100)) << QVariant(42) << 0.5
            << QVariant(QColor(100, 100, 100, 177));

    // A null QRect has position and size 0, so blending x, y, width and height gives plain halves.
    QTest::newRow("rect from null") << QVariant(QRect()) << QVariant(QRect(10, 20, 30, 40))
                                    << 0.5 << QVariant(QRect(5, 10, 15, 20));
    // The left edge blends to -1.5 and becomes -1; rounding down would give -2.
    QTest::newRow("rect left truncates toward zero")
            << QVariant(QRect(-3, 0, 1, 1)) << QVariant(QRect(0, 0, 1, 1)) << 0.5
            << QVariant(QRect(-1, 0, 1, 1));
    QTest::newRow("rect widths 1 and 2 give 1")
            << QVariant(QRect(0, 0, 1, 1)) << QVariant(QRect(0, 0, 2, 1)) << 0.5
            << QVariant(QRect(0, 0, 1, 1));
    // The float-rounded weight shows in the digits, as 0.1 * 1 gives 0.10000000149011612. The long
    // literals are needed because identical() compares QRectF bit for bit.
    QTest::newRow("rectf blends in double")
            << QVariant(QRectF(0, 0, 0, 0)) << QVariant(QRectF(1, 2, 3, 4)) << 0.1
            << QVariant(QRectF(0.10000000149011612, 0.20000000298023224, 0.30000000447034836,
                               0.40000000596046448));

    QTest::newRow("vector2d") << QVariant(QVector2D(0, 1)) << QVariant(QVector2D(2, 3)) << 0.5
                              << QVariant(QVector2D(1, 2));
    QTest::newRow("vector3d") << QVariant(QVector3D(0, 1, 2)) << QVariant(QVector3D(4, 5, 6))
                              << 0.25 << QVariant(QVector3D(1, 2, 3));
    QTest::newRow("vector4d") << QVariant(QVector4D(0, 0, 0, 0)) << QVariant(QVector4D(4, 8, 12, 16))
                              << 0.75 << QVariant(QVector4D(3, 6, 9, 12));
    QTest::newRow("vector3d with unconvertible second reads zero")
            << QVariant(QVector3D(2, 4, 6)) << QVariant(QStringLiteral("x")) << 0.5
            << QVariant(QVector3D(1, 2, 3));
    const QQuaternion q1 = QQuaternion::fromAxisAndAngle(0, 0, 1, 0);
    const QQuaternion q2 = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    // The expected value takes 0.3f, since a double weight has to be narrowed in the same way for
    // the bits to match.
    QTest::newRow("quaternion is nlerp") << QVariant(q1) << QVariant(q2) << 0.3
                                         << QVariant(QQuaternion::nlerp(q1, q2, 0.3f));
    // The fallback for a quaternion is the identity, not four zeros, so the 90 degree turn is
    // halved to 45.
    QTest::newRow("quaternion with unconvertible second reads identity")
            << QVariant(q2) << QVariant(1) << 0.5
            << QVariant(QQuaternion::nlerp(q2, QQuaternion(), 0.5f));

    // Types that are not blended yield an invalid variant, not the first value. The type of the
    // first value decides: the QPointF row stays invalid although its second value is a QVector2D.
    QTest::newRow("string is not blended") << QVariant(QStringLiteral("a"))
                                           << QVariant(QStringLiteral("b")) << 0.5 << QVariant();
    QTest::newRow("pointf is not blended") << QVariant(QPointF(1, 2)) << QVariant(QVector2D(3, 4))
                                           << 0.5 << QVariant();
    QTest::newRow("size is not blended") << QVariant(QSize(1, 2)) << QVariant(QSize(3, 4)) << 0.5
                                         << QVariant();
    QTest::newRow("unsigned is not blended") << QVariant(1u) << QVariant(2u) << 0.5 << QVariant();
    QTest::newRow("64-bit int is not blended") << QVariant(qint64(1)) << QVariant(qint64(2))
                                               << 0.5 << QVariant();
}

void tst_BlendValues::rules()
{
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(qreal, weight);
    QFETCH(QVariant, expected);

    // Every row runs three times: by return value, into the variant that is also the first
    // operand, and into an unrelated variant.
    const QVariant result = blendValues(first, second, weight);
    QVERIFY2(identical(result, expected),
             qPrintable(QDebug::toString(result) + " != " + QDebug::toString(expected)));

    // Into a variant that holds the first value (its storage is reused when the type matches),
    // and into one of another type.
    QVariant into = first;
    // Destination and first operand are the same object here, so overwriting it before the last
    // read of the operand would spoil the result.
    blendValuesInto(into, into, second, weight);
    QVERIFY(identical(into, expected));
    // Starting from a string list shows that the old content is replaced, including in rows that
    // expect an invalid variant.
    QVariant other = QStringList { QStringLiteral("a") };
    blendValuesInto(other, first, second, weight);
    QVERIFY(identical(other, expected));
}

void tst_BlendValues::nanWeight_data()
{
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<QVariant>("expected");

    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    // Both inputs are true, so false can come neither from picking one of them nor from their
    // logical or.
    QTest::newRow("bool is false") << QVariant(true) << QVariant(true) << QVariant(false);
    // Integer results have no NaN, so colour channels and QRect fields are expected to be 0. The
    // floating-point rows below keep the NaN, and an int operand still yields a float.
    QTest::newRow("colour channels are 0") << QVariant(QColor(10, 20, 30, 40))
                                           << QVariant(QColor(50, 60, 70, 80))
                                           << QVariant(QColor(0, 0, 0, 0));
    QTest::newRow("rect fields are 0") << QVariant(QRect(1, 2, 3, 4)) << QVariant(QRect(5, 6, 7, 8))
                                       << QVariant(QRect(0, 0, 0, 0));
    QTest::newRow("int is nan") << QVariant(1) << QVariant(2) << QVariant(fnan);
    QTest::newRow("double is nan") << QVariant(1.0) << QVariant(2.0) << QVariant(dnan);
    QTest::newRow("vector is nan") << QVariant(QVector2D(1, 2)) << QVariant(QVector2D(3, 4))
                                   << QVariant(QVector2D(fnan, fnan));
}

void tst_BlendValues::nanWeight()
{
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(QVariant, expected);

    const QVariant result = blendValues(first, second, qQNaN());
    QCOMPARE(result.metaType(), expected.metaType());
    // A NaN is unequal to itself, so comparing variants cannot confirm these rows. In the
    // floating-point cases expected supplies just the type, and each component is tested with
    // isnan().
    switch (expected.metaType().id()) {
    case QMetaType::Float:
        QVERIFY(std::isnan(result.toFloat()));
        break;
    case QMetaType::Double:
        QVERIFY(std::isnan(result.toDouble()));
        break;
    case QMetaType::QVector2D:
        QVERIFY(std::isnan(result.value<QVector2D>().x()));
        QVERIFY(std::isnan(result.value<QVector2D>().y()));
        break;
    default:
        QCOMPARE(result, expected);
    }
}

// Random operands against the stated rounding: a compiler that fuses (1 - w) * a + w * b into
// one multiply-add changes about one float blend in six.
void tst_BlendValues::floatsRoundAsStated()
{
    // The fixed seed repeats the same operands in each run, so a reported failure can be
    // reproduced. Operands lie in [-1000, 1000) and weights in [0, 1).
    QRandomGenerator random(20261222);
    for (int i = 0; i < 20000; ++i) {
        const float a = float(random.bounded(2000.0) - 1000.0);
        const float b = float(random.bounded(2000.0) - 1000.0);
        const qreal weight = random.generateDouble();
        const float expected = referenceBlend(a, b, weight);
        const QVariant result = blendValues(a, b, weight);
        // The operands are finite, so no NaN allowance is needed and the bits must agree. The
        // message prints the weight with 17 digits, enough to restore the exact double.
        QVERIFY2(sameBits(result.toFloat(), expected),
                 qPrintable(QStringLiteral("%1 %2 at %3").arg(a).arg(b).arg(weight, 0, 'g', 17)));
        // The y component blends in the opposite direction to x, so mixed-up components or
        // operands show up as well as rounding errors.
        const QVector3D v = blendValues(QVector3D(a, b, a), QVector3D(b, a, b), weight)
                                    .value<QVector3D>();
        QVERIFY(sameBits(v.x(), expected));
        QVERIFY(sameBits(v.y(), referenceBlend(b, a, weight)));
    }
}

void tst_BlendValues::doublesRoundAsStated()
{
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        const double a = random.bounded(2000.0) - 1000.0;
        const double b = random.bounded(2000.0) - 1000.0;
        const qreal weight = random.generateDouble();
        const double expected = referenceBlend(a, b, weight);
        QVERIFY(sameBits(blendValues(a, b, weight).toDouble(), expected));
        // QRectF keeps negative widths and heights as given, so random values can be passed
        // directly. Only x is compared.
        QVERIFY(sameBits(blendValues(QRectF(a, b, a, b), QRectF(b, a, b, a), weight).toRectF().x(),
                         expected));
    }
}

// Truncation turns a sum one ulp below an integer into the integer below: about one channel in
// ten thousand differs when the blend is fused.
void tst_BlendValues::colourChannelsTruncateAsStated()
{
    // At the rate given above, the 400000 channels checked here would include about 40 differing
    // ones, whereas a short run could miss them all.
    QRandomGenerator random(42);
    for (int i = 0; i < 200000; ++i) {
        const int a = random.bounded(256);
        const int b = random.bounded(256);
        const qreal weight = random.generateDouble();
        // With weights in [0, 1) the blend of two channels stays within 0..255, so the reference
        // needs no clamp before the cast.
        const int expected = int(referenceBlend(float(a), float(b), weight));
        const QColor result = blendValues(QColor(a, b, a, b), QColor(b, a, b, a), weight)
                                      .value<QColor>();
        QVERIFY2(result.red() == expected,
                 qPrintable(QStringLiteral("%1 %2 at %3").arg(a).arg(b).arg(weight, 0, 'g', 17)));
        QCOMPARE(result.green(), int(referenceBlend(float(b), float(a), weight)));
    }
}

void tst_BlendValues::additiveRules_data()
{
    QTest::addColumn<QVariant>("base");
    QTest::addColumn<QVariant>("additive");
    QTest::addColumn<QVariant>("reference");
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<QVariant>("expected");

    // An invalid variant stands for "no reference": the additive value itself is then the change.
    const QVariant none;
    const qreal inf = qInf();
    // 10 + 1 * (3 - 1) = 12. Without a reference the next row gets 10 + 3 = 13, and weight 1.5
    // gives 10 + 1.5 * 2 = 13.
    QTest::newRow("real with reference") << QVariant(10.0) << QVariant(3.0) << QVariant(1.0) << 1.0
                                         << QVariant(12.0);
    QTest::newRow("real without reference") << QVariant(10.0) << QVariant(3.0) << none << 1.0
                                            << QVariant(13.0);
    QTest::newRow("real at 1.5 exaggerates") << QVariant(10.0) << QVariant(3.0) << QVariant(1.0)
                                             << 1.5 << QVariant(13.0);
    QTest::newRow("real uses the single-precision weight")
            << QVariant(0.0) << QVariant(1.0) << none << 0.1 << QVariant(0.10000000149011612);
    // Infinity times -2 is minus infinity, and adding the base leaves it so. In the next row the
    // change is 0, and 0 times infinity is NaN.
    QTest::newRow("real at infinity is infinite") << QVariant(1.0) << QVariant(-2.0) << none << inf
                                                  << QVariant(-inf);
    QTest::newRow("real without change at infinity is nan")
            << QVariant(1.0) << QVariant(2.0) << QVariant(2.0) << inf << QVariant(qQNaN());
    QTest::newRow("real with int additive") << QVariant(0.5) << QVariant(2) << none << 1.0
                                            << QVariant(2.5);
    QTest::newRow("float") << QVariant(1.0f) << QVariant(3.0f) << QVariant(2.0f) << 0.5
                           << QVariant(1.5f);
    QTest::newRow("int adds as float") << QVariant(10) << QVariant(3) << none << 0.5
                                       << QVariant(11.5f);
    // 10 + 1.5 * (3 - 5) = 7, delivered as a float like the other int results.
    QTest::newRow("int with reference") << QVariant(10) << QVariant(3) << QVariant(5) << 1.5
                                        << QVariant(7.0f);

    QTest::newRow("vector2d") << QVariant(QVector2D(1, 2)) << QVariant(QVector2D(3, 5))
                              << QVariant(QVector2D(1, 1)) << 1.0 << QVariant(QVector2D(3, 6));
    QTest::newRow("vector3d without reference")
            << QVariant(QVector3D(1, 2, 3)) << QVariant(QVector3D(0, 1, -1)) << none << 1.5
            << QVariant(QVector3D(1, 3.5, 1.5));
    QTest::newRow("vector4d") << QVariant(QVector4D(0, 0, 0, 1)) << QVariant(QVector4D(2, 4, 6, 8))
                              << QVariant(QVector4D(0, 0, 0, 8)) << 0.5
                              << QVariant(QVector4D(1, 2, 3, 1));
    // One vector covers the three outcomes of an infinite weight: a positive change, a negative
    // change and none.
    QTest::newRow("vector3d at infinity")
            << QVariant(QVector3D(1, 1, 1)) << QVariant(QVector3D(1, -1, 0)) << none << inf
            << QVariant(QVector3D(float(inf), -float(inf), qQNaN()));

    QTest::newRow("colour with reference")
            << QVariant(QColor(100, 100, 100)) << QVariant(QColor(200, 0, 50))
            << QVariant(QColor(100, 50, 50)) << 1.0 << QVariant(QColor(200, 50, 100));
    // Alpha follows the same sum, 100 + 4 = 104. With a reference of equal alpha, as in the row
    // above, the base's alpha is kept.
    QTest::newRow("colour without reference: alpha adds too")
            << QVariant(QColor(10, 20, 30, 100)) << QVariant(QColor(1, 2, 3, 4)) << none << 1.0
            << QVariant(QColor(11, 22, 33, 104));
    QTest::newRow("colour channels truncate toward zero")
            << QVariant(QColor(0, 10, 0, 0)) << QVariant(QColor(3, 0, 0, 0)) << none << 0.5
            << QVariant(QColor(1, 10, 0, 0));
    // Red sums to 200 + 255 = 455 and is held at 255; green sums to 50 - 255 = -205 and is held at
    // 0.
    QTest::newRow("colour channels clamp")
            << QVariant(QColor(200, 50, 0)) << QVariant(QColor(255, 0, 0))
            << QVariant(QColor(0, 255, 0)) << 1.0 << QVariant(QColor(255, 0, 0));
    // Red goes to plus infinity and ends at 255, green to minus infinity and ends at 0. Blue and
    // alpha have no change, become NaN and end at 0, so even the opaque base turns transparent.
    QTest::newRow("colour at infinity clamps; no change gives 0")
            << QVariant(QColor(100, 100, 100, 255)) << QVariant(QColor(101, 99, 100, 255))
            << QVariant(QColor(100, 100, 100, 255)) << inf << QVariant(QColor(255, 0, 0, 0));

    // The fields sum to 11.5, 23, 34.5 and 46 before the fractions are dropped.
    QTest::newRow("rect per field") << QVariant(QRect(10, 20, 30, 40)) << QVariant(QRect(1, 2, 3, 4))
                                    << none << 1.5 << QVariant(QRect(11, 23, 34, 46));
    QTest::newRow("rect truncates toward zero")
            << QVariant(QRect(0, 0, 1, 1)) << QVariant(QRect(-3, 0, 2, 1)) << QVariant(QRect(0, 0, 1, 1))
            << 0.5 << QVariant(QRect(-1, 0, 1, 1));
    // x, width and height saturate at the largest int and y at the smallest. The right edge, x +
    // width - 1, would pass the int range and is expected at the maximum; the bottom edge is min +
    // max - 1 = -2. Corner points state these edges directly.
    QTest::newRow("rect at infinity saturates")
            << QVariant(QRect(0, 0, 1, 1)) << QVariant(QRect(1, -1, 1, 1)) << none << inf
            << QVariant(QRect(QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()),
                              QPoint(std::numeric_limits<int>::max(), -2)));
    QTest::newRow("rectf in double") << QVariant(QRectF(0, 0, 1, 1)) << QVariant(QRectF(1, 2, 3, 4))
                                     << QVariant(QRectF(0, 0, 1, 1)) << 0.1
                                     << QVariant(QRectF(0.10000000149011612, 0.20000000298023224,
                                                        1.2000000029802322, 1.3000000044703484));

    const QQuaternion yaw = QQuaternion::fromAxisAndAngle(0, 1, 0, 30);
    const QQuaternion nod = QQuaternion::fromAxisAndAngle(1, 0, 0, 20);
    const QQuaternion rest = QQuaternion::fromAxisAndAngle(1, 0, 0, 5);
    // From rest to nod is a turn of 15 degrees about x. The expected values come from
    // referenceAdd(), since they are compared by bits.
    QTest::newRow("quaternion with reference")
            << QVariant(yaw) << QVariant(nod) << QVariant(rest) << 1.0
            << QVariant(referenceAdd(yaw, nod, &rest, 1.0));
    QTest::newRow("quaternion without reference")
            << QVariant(yaw) << QVariant(nod) << none << 0.5
            << QVariant(referenceAdd(yaw, nod, nullptr, 0.5));
    QTest::newRow("quaternion at 1.5 extrapolates")
            << QVariant(yaw) << QVariant(nod) << QVariant(rest) << 1.5
            << QVariant(referenceAdd(yaw, nod, &rest, 1.5));
    // Scaling by 3 leaves the rotation alone but makes the conjugate differ from the inverse, so
    // this row depends on the reference being normalised.
    const QQuaternion longRest = rest * 3.0f;
    QTest::newRow("quaternion with unnormalised reference")
            << QVariant(yaw) << QVariant(nod) << QVariant(longRest) << 1.0
            << QVariant(referenceAdd(yaw, nod, &longRest, 1.0));

    // Where blendValues() returns an invalid variant, addValues() returns the base unchanged. Bool
    // belongs to this group too, although it can be blended.
    QTest::newRow("bool keeps the base") << QVariant(true) << QVariant(false) << none << 1.0
                                         << QVariant(true);
    QTest::newRow("string keeps the base") << QVariant(QStringLiteral("a"))
                                           << QVariant(QStringLiteral("b")) << none << 1.0
                                           << QVariant(QStringLiteral("a"));
    QTest::newRow("pointf keeps the base") << QVariant(QPointF(1, 2)) << QVariant(QPointF(3, 4))
                                           << none << 1.0 << QVariant(QPointF(1, 2));
    QTest::newRow("size keeps the base") << QVariant(QSize(1, 2)) << QVariant(QSize(3, 4)) << none
                                         << 1.0 << QVariant(QSize(1, 2));
}

void tst_BlendValues::additiveRules()
{
    QFETCH(QVariant, base);
    QFETCH(QVariant, additive);
    QFETCH(QVariant, reference);
    QFETCH(qreal, weight);
    QFETCH(QVariant, expected);

    const QVariant result = addValues(base, additive, reference, weight);
    QVERIFY2(identical(result, expected),
             qPrintable(QDebug::toString(result) + " != " + QDebug::toString(expected)));

    // Into the base's own variant, and into one of another type.
    QVariant into = base;
    // The destination is also the base, so the base must have been read completely before it is
    // overwritten.
    addValuesInto(into, into, additive, reference, weight);
    QVERIFY(identical(into, expected));
    QVariant other = QStringList { QStringLiteral("a") };
    addValuesInto(other, base, additive, reference, weight);
    QVERIFY(identical(other, expected));
}

// The same rotation with its sign flipped: without the turn to the shorter way, a half weight
// would move the long way round.
void tst_BlendValues::quaternionTakesTheShorterWay()
{
    const QQuaternion base = QQuaternion::fromAxisAndAngle(0, 0, 1, 10);
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(0, 1, 0, 40);
    // From -20 to 40 degrees the change is 60 degrees about y.
    const QQuaternion rest = QQuaternion::fromAxisAndAngle(0, 1, 0, -20);
    for (const qreal weight : { 0.25, 0.5, 1.0, 1.5 }) {
        const auto near = addValues(base, turn, rest, weight).value<QQuaternion>();
        // Negating turn or rest flips the sign of the whole change, which the shorter-way rule
        // undoes. Negation is exact, so the results must match to the bit.
        QVERIFY(sameBits(addValues(base, -turn, rest, weight).value<QQuaternion>(), near));
        QVERIFY(sameBits(addValues(base, turn, -rest, weight).value<QQuaternion>(), near));
        // Turning 60 degrees about y by the weight, after the base.
        const QQuaternion expected =
                base * QQuaternion::fromAxisAndAngle(0, 1, 0, float(60 * weight));
        // The absolute value accepts q and -q alike. The margin is needed because a normalised
        // linear blend does not turn at constant speed: at weight 1.5 it reaches about 86.4
        // degrees instead of 90, for a dot product near 0.9995.
        QVERIFY2(qAbs(QQuaternion::dotProduct(near, expected)) > 0.999f,
                 qPrintable(QDebug::toString(near) + " at " + QString::number(weight)));
    }
}

void tst_BlendValues::quaternionResultIsNormalised()
{
    QRandomGenerator random(5);
    // Components in [-2, 2) give quaternions of arbitrary length, so the normalising steps have
    // real work to do.
    const auto any = [&random] {
        return QQuaternion(float(random.bounded(4.0) - 2), float(random.bounded(4.0) - 2),
                           float(random.bounded(4.0) - 2), float(random.bounded(4.0) - 2));
    };
    for (int i = 0; i < 2000; ++i) {
        const QQuaternion base = any();
        const QQuaternion additive = any();
        const QQuaternion reference = any();
        const qreal weight = random.bounded(2.0);
        const auto result = addValues(base, additive, reference, weight).value<QQuaternion>();
        QVERIFY(qAbs(result.length() - 1.0f) < 1e-5f);
        QVERIFY(sameBits(result, referenceAdd(base, additive, &reference, weight)));
        // The length of the reference does not change the rotation.
        const auto shorter = addValues(base, additive, reference * 0.25f, weight).value<QQuaternion>();
        // Normalising a scaled reference may round differently, so this compares the rotation
        // within a tolerance and not the bits.
        QVERIFY(qAbs(QQuaternion::dotProduct(result, shorter)) > 0.99999f);
    }
}

// Random operands against the stated rounding: fusing w * (a - r) + b into one multiply-add
// changes some of these.
void tst_BlendValues::additionsRoundAsStated()
{
    QRandomGenerator random(1222);
    for (int i = 0; i < 20000; ++i) {
        const float b = float(random.bounded(2000.0) - 1000.0);
        const float a = float(random.bounded(2000.0) - 1000.0);
        const float r = float(random.bounded(2000.0) - 1000.0);
        // Weights run up to 2, so extrapolation is covered along with ordinary fractions.
        const qreal weight = random.bounded(2.0);
        const float expected = referenceAdd(b, a, r, weight);
        QVERIFY2(sameBits(addValues(b, a, r, weight).toFloat(), expected),
                 qPrintable(QStringLiteral("%1 %2 %3 at %4").arg(b).arg(a).arg(r).arg(weight, 0, 'g', 17)));
        // The three operands rotate through the components, giving x, y and z different sums; z is
        // base r, additive b, reference a.
        const QVector3D v = addValues(QVector3D(b, a, r), QVector3D(a, r, b), QVector3D(r, b, a),
                                      weight).value<QVector3D>();
        QVERIFY(sameBits(v.x(), expected));
        QVERIFY(sameBits(v.z(), referenceAdd(r, b, a, weight)));
        // The same operands widened to double check the double path, whose sum generally has other
        // low bits than the float one.
        const double d = referenceAdd(double(b), double(a), double(r), weight);
        QVERIFY(sameBits(addValues(double(b), double(a), double(r), weight).toDouble(), d));

        const int cb = random.bounded(256);
        const int ca = random.bounded(256);
        const int cr = random.bounded(256);
        const QColor colour = addValues(QColor(cb, ca, cr), QColor(ca, cr, cb), QColor(cr, cb, ca),
                                        weight).value<QColor>();
        // Sums outside 0..255 are common with these operands, so this covers the clamp together
        // with the truncation.
        QCOMPARE(colour.red(), referenceChannel(cb, ca, cr, weight));
        QCOMPARE(colour.green(), referenceChannel(ca, cr, cb, weight));
    }
}

// Runs the slots without creating an application object; the value types used here need none.
QTEST_APPLESS_MAIN(tst_BlendValues)

#include "tst_blendvalues.moc"
