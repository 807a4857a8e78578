// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendtreeview.h"
#include "engine/qnodeaccess_p.h"
#include "qadditiveanimationnode.h"
#include "qblendanimationnode.h"
#include "qabstractblendspacenode.h"
#include "qoneshotnode.h"
#include "qnodedescription_p.h"
#include "qselectornode.h"
#include "qtimelineanimationnode.h"
#include "qtreewalk_p.h"

#include <QtCore/qhash.h>
#include <QtCore/qpointer.h>
#include <QtCore/qvarlengtharray.h>
#include <QtGui/qfontmetrics.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickwindow.h>
#include <QtQuick/qsgimagenode.h>
#include <QtQuick/qsgrendernode.h>
#include <QtQuick/qsgrendererinterface.h>

#include <cmath>
#include <limits>

/*!
    \qmltype BlendTreeInspector
    \inqmlmodule Morvane
    \inherits Item
    \brief Shows a blend tree while the application runs.

    The inspector draws the tree below \l node as indented rows joined by lines, on a
    translucent panel of its own that reads on dark and light backgrounds alike. Each row names
    the node's kind and its id in the QML document (or its \c objectName), and shows what
    matters for its kind: a thin green bar under the others for the node's
    \l {BlendTreeNode::effectiveWeight}{effective weight}; a bar for each weight of a
    BlendAnimationNode, an AdditiveAnimationNode, a SelectorNode or a BlendSpaceNode; a leaf's
    current frame as a cursor over its animation's range; the phase and the cycle length of a
    synchronizing blend space; whether a selector is fading and how far its crossfade has come;
    the number of properties in each node's frame data, and whether the node writes its output.
    A node that issued a warning since its creation carries a warning mark, also when a logging
    rule silenced the warning.

    A node reached again (one node as both inputs of a blend, or two paths to one node) is
    shown in full at its first place in a depth-first walk in input order, and as one row
    marked shared at every later place.

    The inspector takes its implicit size from the rows, so it can lie over any scene:

    \qml
    BlendTreeInspector {
        anchors.right: parent.right
        node: output
    }
    \endqml

    While it is visible and \l live, it reads the nodes' properties once per frame of its
    window; hidden, or with \l live set to \c false, it does no work per frame.

    \sa snapshot(), text()
*/

/*!
    \qmlproperty BlendTreeNode BlendTreeInspector::node

    The root of the tree to show: every node below it is shown. A node that is destroyed
    clears the property. The default is \c null.
*/

/*!
    \qmlproperty bool BlendTreeInspector::live

    Whether the values shown follow the nodes frame by frame. When \c false, the values shown
    stay as they are, and the rows still follow the changes of the tree's shape. The default is
    \c true.
*/

/*!
    \qmlmethod object BlendTreeInspector::snapshot(BlendTreeNode node)

    Returns the tree below \a node as a plain JavaScript object per node, with these fields:
    \c kind (the QML type name; for a C++ subclass that no module registers, that of its nearest
    registered base), \c id (the node's id in its document, or an empty string), \c objectName,
    \c outputEnabled, \c sampled (\c false for a node that never computed its frame data),
    \c propertyCount (the number of properties of the frame data last computed, for a sampled
    node), \c warned (\c true, for a node that issued a warning) and the fields of its kind
    under their QML names:

    \list
        \li TimelineAnimationNode: \c frame (its \c currentFrame) and, with an animation,
            the animation's \c from and \c to and \c phase, which is
            \c {(frame - from) / (to - from)}.
        \li BlendAnimationNode and AdditiveAnimationNode: \c weight.
        \li BlendSpaceNode: \c value, \c weights, \c phase and \c synchronizing.
        \li SelectorNode: \c currentIndex, \c weights and \c fading.
    \endlist

    A node with inputs has \c inputs: the objects of its inputs in declaration order
    (\c source1, \c source2; \c base, \c additive, \c reference; list order for \c sources),
    \c null for an input that is null. A node reached again is given in full at its first place
    in the walk and as \c {{kind, id, objectName, shared: true}} at later ones; its first place
    has \c {shared: true} too. Fields that do not apply to a node are left out.

    Reading a snapshot computes nothing: the node's frame data stays as it is. It may be called
    on any BlendTreeInspector; C++ code calls the static QBlendTreeView::snapshot(),
    which returns a QVariantMap with the same fields.
*/

/*!
    \qmlmethod string BlendTreeInspector::text(BlendTreeNode node)

    Returns the tree below \a node as indented text, one line per place of the walk that
    snapshot() describes, each with the node's kind, its id (or its \c objectName in quotes,
    or, for a node with neither, its kind and a number in walk order, such as
    \c {BlendAnimationNode#2}), and its fields in a fixed order, numbers to four significant
    digits and a point as \c {(x, y)}. The text is the same from one run of a program to the
    next, so two runs can be compared line by line.
*/

namespace {

using QTreeWalk::Kind;

enum Changes { NoChange = 0, TextChanged = 1, ValuesChanged = 2 };

constexpr qreal Padding = 6;
constexpr qreal LineHeight = 15;
constexpr qreal Indent = 14;
constexpr int MaxIndentLevels = 24;
constexpr qreal MarkSize = 10;
constexpr qreal GaugeAreaWidth = 64;
constexpr qreal GaugeGap = 3;
constexpr qreal GaugeHeight = 6;
constexpr qreal GaugeOverhang = 2; // of a cursor, above and below its track
// The effective weight's bar, under the line's other gauges and a cursor's overhang: the panel
// is no wider for it.
constexpr qreal EffectiveHeight = 2;
constexpr qreal EffectiveTop = LineHeight - EffectiveHeight;
constexpr int MaxLines = 200;
// How many frames that move a gauge keep a gauge that moved in the band of moving rows.
constexpr qint64 BandMemory = 120;
// The band's first and last row of pixels when no gauge moved lately.
constexpr std::pair<int, int> NoBand { 0, -1 };

const QColor PanelColor(20, 22, 27, 220);
const QColor TitleColor(236, 238, 242);
const QColor NoteColor(160, 168, 180);
const QColor LineColor(110, 118, 130);
const QColor WarningColor(255, 150, 60);
// The gauges lie in an opaque strip of their own: the software renderer then repaints only the
// strip, and nothing under it, when a gauge moves.
const QRgb StripColor = qRgb(32, 35, 42);
const QRgb TrackColor = qRgb(66, 70, 79);
const QRgb FillColor = qRgb(95, 179, 240);
const QRgb CursorColor = qRgb(255, 209, 102);
const QRgb EffectiveColor = qRgb(120, 200, 120);

QFont panelFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

qreal clamped(qreal value)
{
    return std::isfinite(value) ? qBound<qreal>(0, value, 1) : 0;
}

qreal textX(int depth)
{
    return Padding + qMin(depth, MaxIndentLevels) * Indent;
}

} // namespace

// One place of the walk: what the row shows and the properties it reads frame by frame.
struct QBlendTreeView::Row
{
    // What the row's text shows; a change redraws the panel.
    struct State
    {
        qsizetype count = -1; // -1 for a node that never computed its frame data
        bool output = false;
        bool warned = false;
        bool animated = false;
        bool synchronizing = false;
        bool fading = false;
        int cycle = 0; // milliseconds

        bool operator==(const State &other) const
        {
            return count == other.count && output == other.output && warned == other.warned
                && animated == other.animated && synchronizing == other.synchronizing
                && fading == other.fading && cycle == other.cycle;
        }
        bool operator!=(const State &other) const { return !(*this == other); }
    };

    QPointer<QBlendTreeNode> node;
    Kind kind = Kind::Other;
    int depth = 0;
    bool later = false;
    bool shared = false;
    QString title;
    qsizetype first = -1; // the node's first row
    QList<qsizetype> inputs; // the rows of the inputs
    qreal length = 0; // a leaf's animation's duration

    State state;
    QVarLengthArray<qreal, 1> effective; // the node's effective weight, for a node's first place
    QVarLengthArray<qreal, 4> values; // the gauges on the row's first line
    QVarLengthArray<qreal, 1> more; // on its second line: a phase or a crossfade's progress
    qreal y = -1; // where the row starts, -1 for a row left out beyond MaxLines

    bool hasSecondLine() const
    {
        return !later && (kind == Kind::Selector || (kind == Kind::Space && state.synchronizing));
    }
};

struct QBlendTreeView::Gauge
{
    QRectF track;
    QRect pixels; // the track in the strips' pixels
    QRect area; // the pixels it draws: with a cursor's overhang above and below its track
    bool cursor = false;
    QRgb fill = FillColor;
    qreal value = qQNaN();
    // The bar's length or the cursor's place in the strip, in pixels: to be shown, shown, and
    // drawn in each of the two strips.
    int target = -1;
    int shown = -1;
    int drawn[2] = { -1, -1 };
    qint64 movedAt = -BandMemory; // the count of frames that moved a gauge, when this one moved
};

QBlendTreeView::QBlendTreeView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QBlendTreeView::~QBlendTreeView() = default;

QBlendTreeNode *QBlendTreeView::node() const
{
    return m_node;
}

void QBlendTreeView::setNode(QBlendTreeNode *node)
{
    if (m_node == node)
        return;
    disconnect(m_nodeDestroyed);
    m_node = node;
    if (m_node) {
        m_nodeDestroyed = connect(m_node, &QObject::destroyed, this, [this] { setNode(nullptr); });
    }
    shapeChanged();
    updateTicking();
    Q_EMIT nodeChanged();
}

bool QBlendTreeView::isLive() const
{
    return m_live;
}

void QBlendTreeView::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    updateTicking();
    Q_EMIT liveChanged();
}

QVariantMap QBlendTreeView::snapshot(QBlendTreeNode *node)
{
    return QTreeWalk::snapshot(node);
}

QString QBlendTreeView::text(QBlendTreeNode *node)
{
    return QTreeWalk::text(node);
}

void QBlendTreeView::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        disconnect(m_ticking);
        m_ticking = {};
    }
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateTicking();
}

// Reading the tree once per frame is all the inspector does per frame, and only while it is
// seen and live.
void QBlendTreeView::updateTicking()
{
    QQuickWindow *const view = window();
    const bool ticking = m_live && m_node && view && isVisible();
    if (ticking == bool(m_ticking))
        return;
    if (ticking)
        m_ticking = connect(view, &QQuickWindow::afterAnimating, this, &QBlendTreeView::tick);
    else
        disconnect(m_ticking);
}

void QBlendTreeView::shapeChanged()
{
    m_shapeDirty = true;
    polish();
}

void QBlendTreeView::watch(QBlendTreeNode *node)
{
    const QMetaMethod changed = metaObject()->method(metaObject()->indexOfSlot("shapeChanged()"));
    for (const QMetaProperty &property : QTreeWalk::inputProperties(node)) {
        if (property.hasNotifySignal())
            m_watches.append(connect(node, property.notifySignal(), this, changed));
    }
    m_watches.append(connect(node, &QObject::destroyed, this, &QBlendTreeView::shapeChanged));
    m_watches.append(
        connect(node, &QObject::objectNameChanged, this, &QBlendTreeView::shapeChanged));
}

// The rows anew from the walk. Frozen, a node that keeps a row keeps the values it showed.
void QBlendTreeView::rebuild()
{
    m_shapeDirty = false;
    QHash<const QBlendTreeNode *, const Row *> shown;
    for (const Row &row : m_rows) {
        if (row.node && !row.later)
            shown.insert(row.node, &row);
    }
    std::vector<Row> previous;
    previous.swap(m_rows);
    for (const QMetaObject::Connection &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();

    const QList<QTreeWalk::Place> places = QTreeWalk::walk(m_node);
    QHash<const QBlendTreeNode *, qsizetype> firstRows;
    QList<qsizetype> parents; // the open rows, one per depth
    m_rows.reserve(places.size());
    for (const QTreeWalk::Place &place : places) {
        Row row;
        row.node = place.node;
        row.depth = place.depth;
        row.later = place.later;
        row.shared = place.shared;
        const qsizetype index = qsizetype(m_rows.size());
        parents.resize(place.depth);
        if (!parents.isEmpty())
            m_rows[parents.last()].inputs.append(index);
        parents.append(index);
        if (place.node) {
            row.kind = QTreeWalk::kindOf(place.node);
            row.title = QNodeDescription::kind(place.node);
            QString name = QNodeDescription::id(place.node);
            if (name.isEmpty())
                name = place.node->objectName();
            if (!name.isEmpty())
                row.title += QLatin1Char(' ') + name;
            row.first = firstRows.value(place.node, index);
            firstRows.insert(place.node, row.first);
            if (!place.later)
                watch(place.node);
        } else {
            row.title = QStringLiteral("null");
        }
        const Row *before = m_live ? nullptr : shown.value(place.node);
        if (before && !place.later) {
            row.state = before->state;
            row.effective = before->effective;
            row.values = before->values;
            row.more = before->more;
            row.length = before->length;
        } else {
            sample(row);
        }
        m_rows.push_back(std::move(row));
    }
    updateCycles();
    m_textDirty = true;
}

void QBlendTreeView::tick()
{
    if (m_shapeDirty)
        return;
    // Rows beyond the panel's last line show nothing, and are not read.
    int changes = NoChange;
    for (Row &row : m_rows) {
        if (row.y >= 0)
            changes |= sample(row);
    }
    changes |= updateCycles();
    if (changes & TextChanged) {
        m_textDirty = true;
        polish();
    } else if ((changes & ValuesChanged) && takeGaugeValues()) {
        update();
    }
}

// Reads the row's node through its public accessors, the per-frame path that the inspector
// adds; tells what changed.
int QBlendTreeView::sample(Row &row)
{
    QBlendTreeNode *const node = row.node;
    if (!node || row.later)
        return NoChange;
    int changes = NoChange;
    // In place: the values of most rows stay from one frame to the next.
    const auto take = [&changes](auto &list, const qreal *values, qsizetype count) {
        if (list.size() != count) {
            list.resize(count);
            changes |= TextChanged;
        }
        for (qsizetype index = 0; index < count; ++index) {
            if (list[index] != values[index]) {
                list[index] = values[index];
                changes |= ValuesChanged;
            }
        }
    };
    Row::State state = row.state;
    state.count = node->hasFrameData() ? node->propertyCount() : -1;
    state.output = node->outputEnabled();
    state.warned = node->hasWarned();
    // Read as the frame markers read it: the public getter would have the node announce each
    // change from then on, a cost that outlives the inspector.
    const qreal effective = QNodeAccess::shareOfOutputs(node);
    take(row.effective, &effective, 1);
    switch (row.kind) {
    case Kind::Leaf: {
        qreal share = 0;
        state.animated = sampleLeaf(row, &share);
        take(row.values, &share, state.animated ? 1 : 0);
        break;
    }
    case Kind::Blend: {
        const qreal weight = static_cast<QBlendAnimationNode *>(node)->weight();
        take(row.values, &weight, 1);
        break;
    }
    case Kind::Additive: {
        const qreal weight = static_cast<QAdditiveAnimationNode *>(node)->weight();
        take(row.values, &weight, 1);
        break;
    }
    case Kind::OneShot: {
        const qreal weight = static_cast<QOneShotNode *>(node)->weight();
        take(row.values, &weight, 1);
        break;
    }
    case Kind::Space: {
        const auto *space = static_cast<QAbstractBlendSpaceNode *>(node);
        const QList<qreal> weights = space->weights();
        take(row.values, weights.constData(), weights.size());
        state.synchronizing = space->isSynchronizing();
        const qreal phase = space->phase();
        take(row.more, &phase, state.synchronizing ? 1 : 0);
        break;
    }
    case Kind::Selector: {
        const auto *selector = static_cast<QSelectorNode *>(node);
        const QList<qreal> weights = selector->weights();
        take(row.values, weights.constData(), weights.size());
        state.fading = selector->fading();
        const qreal progress = weights.value(selector->currentIndex());
        take(row.more, &progress, 1);
        break;
    }
    case Kind::Other:
        break;
    }
    if (state != row.state) {
        row.state = state;
        changes |= TextChanged;
    }
    return changes;
}

// The leaf's frame over its animation's range, and the animation's duration for the cycle of
// a blend space above it.
bool QBlendTreeView::sampleLeaf(Row &row, qreal *share)
{
    const auto *leaf = static_cast<QTimelineAnimationNode *>(row.node.data());
    QTimelineAnimationNode::AnimationRange animation;
    if (!leaf->animationRange(&animation)) {
        row.length = 0;
        return false;
    }
    const qreal from = animation.from;
    const qreal to = animation.to;
    *share = to != from ? (leaf->currentFrame() - from) / (to - from) : 0;
    row.length = animation.duration;
    return true;
}

// A synchronizing blend space's cycle: its sources' durations weighted by their shares, as
// the space plays them.
int QBlendTreeView::updateCycles()
{
    int changes = NoChange;
    for (Row &row : m_rows) {
        if (row.kind != Kind::Space || row.later || !row.node)
            continue;
        qreal length = 0;
        qreal shares = 0;
        for (qsizetype index = 0; index < row.inputs.size() && index < row.values.size(); ++index) {
            const Row &input = m_rows[row.inputs.at(index)];
            const qreal inputLength = input.first >= 0 ? m_rows[input.first].length : 0;
            if (input.kind == Kind::Leaf && inputLength > 0) {
                length += row.values.at(index) * inputLength;
                shares += row.values.at(index);
            }
        }
        const int cycle = shares > 0 ? qRound(length / shares) : 0;
        if (cycle != row.state.cycle) {
            row.state.cycle = cycle;
            changes |= TextChanged;
        }
    }
    return changes;
}

QString QBlendTreeView::noteOf(const Row &row)
{
    if (!row.node)
        return QString();
    if (row.later)
        return QStringLiteral("shared");
    QStringList notes;
    notes.append(row.state.count < 0 ? QStringLiteral("not sampled")
                                     : QStringLiteral("%1 props").arg(row.state.count));
    if (row.state.output)
        notes.append(QStringLiteral("output"));
    if (row.shared)
        notes.append(QStringLiteral("shared"));
    if (row.kind == Kind::Leaf && !row.state.animated)
        notes.append(QStringLiteral("no animation"));
    return notes.join(QStringLiteral(", "));
}

QString QBlendTreeView::secondLineOf(const Row &row)
{
    if (row.kind == Kind::Selector)
        return row.state.fading ? QStringLiteral("fading") : QStringLiteral("at rest");
    return row.state.cycle > 0 ? QStringLiteral("sync, cycle %1 ms").arg(row.state.cycle)
                               : QStringLiteral("sync");
}

void QBlendTreeView::updatePolish()
{
    if (m_shapeDirty)
        rebuild();
    if (!m_textDirty)
        return;
    m_textDirty = false;
    layout();
    paintPanel();
    update();
}

// Places the rows and their gauges, and sizes the item to them.
void QBlendTreeView::layout()
{
    const QFontMetricsF metrics(panelFont());
    qreal y = Padding;
    qreal textRight = metrics.horizontalAdvance(QStringLiteral("no node"));
    int lines = 0;
    m_hiddenRows = 0;
    for (Row &row : m_rows) {
        const int rowLines = row.hasSecondLine() ? 2 : 1;
        if (lines + rowLines > MaxLines) {
            row.y = -1;
            ++m_hiddenRows;
            continue;
        }
        row.y = y;
        lines += rowLines;
        y += rowLines * LineHeight;
        const qreal x = textX(row.depth);
        textRight = qMax(textRight,
                         x + metrics.horizontalAdvance(row.title) + MarkSize + 8
                             + metrics.horizontalAdvance(noteOf(row)));
        if (rowLines == 2)
            textRight = qMax(textRight, x + 10 + metrics.horizontalAdvance(secondLineOf(row)));
    }
    if (m_hiddenRows > 0 || m_rows.empty())
        y += LineHeight;
    const qreal width = std::ceil(textRight + 10 + GaugeAreaWidth + Padding);
    setImplicitSize(width, std::ceil(y + Padding));

    const qreal gaugeX = width - Padding - GaugeAreaWidth;
    m_gauges.clear();
    const auto addGauges = [&](const auto &values, qreal top, qreal height, bool cursor,
                               QRgb fill) {
        const qsizetype count = values.size();
        const qreal gaugeWidth = (GaugeAreaWidth - GaugeGap * (count - 1)) / count;
        for (qsizetype index = 0; index < count; ++index) {
            const QRectF track(gaugeX + index * (gaugeWidth + GaugeGap), top, gaugeWidth, height);
            Gauge gauge;
            gauge.track = track;
            gauge.cursor = cursor;
            gauge.fill = fill;
            gauge.value = values.at(index);
            m_gauges.push_back(gauge);
        }
    };
    const qreal trackTop = (LineHeight - GaugeHeight) / 2;
    for (const Row &row : m_rows) {
        if (row.y < 0)
            continue;
        // The effective weight's bar first: a gauge drawn anew clears the rows around its
        // track, which for the bar reach into the overhang of a cursor above it.
        addGauges(row.effective, row.y + EffectiveTop, EffectiveHeight, false, EffectiveColor);
        addGauges(row.values, row.y + trackTop, GaugeHeight, row.kind == Kind::Leaf, FillColor);
        addGauges(row.more, row.y + LineHeight + trackTop, GaugeHeight, row.kind == Kind::Space,
                  FillColor);
    }
    // Around the gauges and no further: each frame that moves one copies the whole strip.
    qreal top = 0;
    qreal bottom = 0;
    for (const Gauge &gauge : m_gauges) {
        top = gauge.track.top() < top || bottom == 0 ? gauge.track.top() : top;
        bottom = qMax(bottom, gauge.track.bottom());
    }
    // On whole pixels: a renderer that samples the strip's texture between two of its rows
    // would drop or double a row of a bar.
    const qreal stripTop = std::floor(top - GaugeOverhang);
    m_stripRect = m_gauges.empty()
        ? QRectF()
        : QRectF(gaugeX, stripTop, GaugeAreaWidth, std::ceil(bottom + GaugeOverhang) - stripTop);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    m_stripRatio = ratio;
    ++m_stripLayout;
    m_bandRows = NoBand;
    for (Gauge &gauge : m_gauges) {
        const QRect track
            = QRectF(gauge.track.topLeft() - m_stripRect.topLeft(), gauge.track.size()).toRect();
        gauge.pixels = QRect(track.topLeft() * ratio, track.size() * ratio);
        const int overhang = qRound(GaugeOverhang * ratio);
        gauge.area = gauge.pixels.adjusted(0, -overhang, 0, overhang)
                         .intersected(QRect(QPoint(), (m_stripRect.size() * ratio).toSize()));
        gauge.target = pixelOf(gauge);
    }
    m_wholeStrip = true;
    takeGaugeValues();
}

// Takes the gauges' new values, and tells whether any gauge moved by a pixel. The band covers
// the rows of the gauges that moved in the last frames that moved any.
bool QBlendTreeView::takeGaugeValues()
{
    std::size_t index = 0;
    bool moved = false;
    int top = std::numeric_limits<int>::max();
    int bottom = -1;
    const qint64 frame = m_moves + 1; // if this one moves a gauge
    const auto take = [&](const auto &values) {
        for (const qreal value : values) {
            if (index == m_gauges.size())
                return;
            Gauge &gauge = m_gauges[index++];
            if (gauge.value != value) {
                gauge.value = value;
                gauge.target = pixelOf(gauge);
            }
            if (gauge.target != gauge.shown) {
                moved = true;
                // A gauge drawn for the first time does not move.
                if (gauge.shown >= 0)
                    gauge.movedAt = frame;
                gauge.shown = gauge.target;
            }
            if (frame - gauge.movedAt < BandMemory) {
                top = qMin(top, gauge.area.top());
                bottom = qMax(bottom, gauge.area.bottom());
            }
        }
    };
    for (const Row &row : m_rows) {
        if (row.y < 0)
            continue;
        take(row.effective);
        take(row.values);
        take(row.more);
    }
    if (!moved)
        return false;
    m_moves = frame;
    const std::pair<int, int> rows = bottom < 0 ? NoBand : std::pair(top, bottom);
    if (rows != m_bandRows) {
        m_bandRows = rows;
        m_wholeStrip = true;
    }
    m_stripChanged = true;
    return true;
}

// The image's pixels, taken once: each access through QImage checks whether to detach.
struct QBlendTreeView::Pixels
{
    explicit Pixels(QImage &image)
        : bits(image.bits()), stride(image.bytesPerLine()), bounds(image.rect())
    {
    }

    void fill(const QRect &rect, QRgb colour) const
    {
        const QRect area = rect.intersected(bounds);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
            std::fill(line + area.left(), line + area.right() + 1, colour);
        }
    }

    // One pass over the rows of area, which lies in the image: the cursor's old place takes the
    // track's colour back, or the strip's above and below the track, and its new place the
    // cursor's.
    void moveCursor(const QRect &area, const QRect &track, int from, int to, int width) const
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(bits + y * stride) + area.left();
            if (from >= 0) {
                const bool onTrack = y >= track.top() && y <= track.bottom();
                std::fill_n(line + from, width, onTrack ? TrackColor : StripColor);
            }
            std::fill_n(line + to, width, CursorColor);
        }
    }

    uchar *bits;
    qsizetype stride;
    QRect bounds;
};

namespace {

// The software renderer draws a node whose content changed over the whole of its rectangle.
// Drawn with the renderer's own painter straight from the strip, a frame that moves a gauge
// makes no texture, and the strip holds the gauges' pixels once, not in two copies. The node
// owns the pixels, or shows those of another such node: a render may run after the item is
// gone.
class PaintedStrip : public QSGRenderNode
{
public:
    PaintedStrip(QQuickWindow *window, const PaintedStrip *source)
        : m_window(window), m_source(source ? source : this)
    {
    }

    // Shows the strip's pixels at area, drawn anew.
    void show(const QRectF &area, const QRectF &pixels)
    {
        DirtyState dirty = DirtyMaterial;
        if (area != m_area) {
            m_area = area;
            m_pixelArea = pixels;
            dirty |= DirtyGeometry;
        }
        markDirty(dirty);
    }

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(m_window->rendererInterface()->getResource(
            m_window, QSGRendererInterface::PainterResource));
        if (!painter || m_area.isEmpty())
            return;
        const QRegion *clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->drawImage(m_area, m_source->pixels, m_pixelArea);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        return inheritedOpacity() < 1 ? BoundedRectRendering
                                      : BoundedRectRendering | OpaqueRendering;
    }
    QRectF rect() const override { return m_area; }

    QImage pixels;
    int layout = -1;

private:
    QQuickWindow *m_window;
    const PaintedStrip *m_source;
    QRectF m_area;
    QRectF m_pixelArea;
};

} // namespace

int QBlendTreeView::pixelOf(const Gauge &gauge) const
{
    const qreal share = clamped(gauge.value);
    return gauge.cursor ? qRound(share * (gauge.pixels.width() - cursorWidth()))
                        : qRound(share * gauge.pixels.width());
}

// The band in the strip's pixels; each of its rows shows at the place of that row in the strip.
QRectF QBlendTreeView::bandPixels() const
{
    const auto [top, bottom] = m_bandRows;
    return QRectF(0, top, m_stripRect.width() * m_stripRatio, bottom + 1 - top);
}

QRectF QBlendTreeView::stripPlaceOf(const QRectF &pixels) const
{
    return QRectF(m_stripRect.topLeft() + pixels.topLeft() / m_stripRatio,
                  pixels.size() / m_stripRatio);
}

int QBlendTreeView::cursorWidth() const
{
    return qRound(2 * m_stripRatio);
}

// Brings the strip up to the gauges' targets: a strip of an earlier layout is drawn anew, and
// otherwise only the gauges that it shows elsewhere.
void QBlendTreeView::paintGauges(QImage &image, int *layout, int slot)
{
    if (*layout != m_stripLayout) {
        *layout = m_stripLayout;
        image = QImage((m_stripRect.size() * m_stripRatio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(m_stripRatio);
        image.fill(StripColor);
        for (Gauge &gauge : m_gauges)
            gauge.drawn[slot] = -1;
    }
    const Pixels strip(image);
    const int cursor = cursorWidth();
    for (Gauge &gauge : m_gauges) {
        if (gauge.drawn[slot] != gauge.target) {
            paintGauge(strip, gauge, gauge.drawn[slot], cursor);
            gauge.drawn[slot] = gauge.target;
        }
    }
}

// Written directly and only where the gauge changes from what the strip holds (before): a
// frame that moves a gauge costs a few columns of pixels.
void QBlendTreeView::paintGauge(const Pixels &strip, const Gauge &gauge, int before, int cursor)
{
    const QRect &pixels = gauge.pixels;
    const auto columns = [&](int from, int to, QRgb colour) {
        strip.fill(QRect(pixels.left() + from, pixels.top(), to - from, pixels.height()), colour);
    };
    if (before < 0) {
        strip.fill(gauge.area, StripColor);
        strip.fill(pixels, TrackColor);
    }
    if (gauge.cursor)
        strip.moveCursor(gauge.area, pixels, before, gauge.target, cursor);
    else if (gauge.target > before)
        columns(qMax(before, 0), gauge.target, gauge.fill);
    else
        columns(gauge.target, before, TrackColor);
}

void QBlendTreeView::paintPanel()
{
    const QSizeF size(implicitWidth(), implicitHeight());
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    m_panel = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_panel.setDevicePixelRatio(ratio);
    m_panel.fill(Qt::transparent);
    QPainter painter(&m_panel);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PanelColor);
    painter.drawRoundedRect(QRectF(QPointF(), size), 6, 6);

    painter.setFont(panelFont());
    const QFontMetricsF metrics(painter.font());
    const qreal baseline = (LineHeight + metrics.ascent() - metrics.descent()) / 2;
    for (const Row &row : m_rows) {
        if (row.y < 0)
            continue;
        paintConnectors(painter, row);
        const qreal x = textX(row.depth);
        painter.setPen(row.node ? TitleColor : NoteColor);
        painter.drawText(QPointF(x, row.y + baseline), row.title);
        qreal noteX = x + metrics.horizontalAdvance(row.title) + 4;
        if (row.state.warned && !row.later) {
            paintWarningMark(painter, QPointF(noteX + MarkSize / 2, row.y + LineHeight / 2));
            noteX += MarkSize + 4;
        }
        painter.setPen(NoteColor);
        painter.drawText(QPointF(noteX, row.y + baseline), noteOf(row));
        if (row.hasSecondLine())
            painter.drawText(QPointF(x + 10, row.y + LineHeight + baseline), secondLineOf(row));
    }
    const qreal lastY = size.height() - Padding - LineHeight + baseline;
    if (m_rows.empty())
        painter.drawText(QPointF(Padding, lastY), QStringLiteral("no node"));
    else if (m_hiddenRows > 0)
        painter.drawText(QPointF(Padding, lastY), QStringLiteral("%1 more").arg(m_hiddenRows));
    m_panelChanged = true;
}

// From the row down to each of its inputs' rows.
void QBlendTreeView::paintConnectors(QPainter &painter, const Row &row) const
{
    painter.setPen(QPen(LineColor, 1));
    const qreal x = textX(row.depth) + 4;
    const qreal top = row.y + LineHeight - 2;
    for (const qsizetype input : row.inputs) {
        const Row &below = m_rows[input];
        if (below.y < 0)
            continue;
        const qreal middle = below.y + LineHeight / 2;
        painter.drawLine(QPointF(x, top), QPointF(x, middle));
        painter.drawLine(QPointF(x, middle), QPointF(textX(below.depth) - 3, middle));
    }
}

void QBlendTreeView::paintWarningMark(QPainter &painter, QPointF centre)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(WarningColor);
    painter.drawEllipse(centre, MarkSize / 2, MarkSize / 2);
    painter.setPen(QPen(PanelColor, 1.6));
    painter.drawLine(centre + QPointF(0, -2.6), centre + QPointF(0, 0.8));
    painter.drawPoint(centre + QPointF(0, 2.6));
}

// The panel and the strip of gauges over it, with the band of moving rows over the strip.
QSGNode *QBlendTreeView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (m_panel.isNull()) {
        delete oldNode;
        return nullptr;
    }
    const bool painted = window()->rendererInterface()->graphicsApi()
        == QSGRendererInterface::Software;
    QSGNode *root = oldNode;
    if (!root) {
        root = new QSGNode;
        QSGImageNode *panel = window()->createImageNode();
        panel->setOwnsTexture(true);
        root->appendChildNode(panel);
        if (painted) {
            auto *strip = new PaintedStrip(window(), nullptr);
            root->appendChildNode(strip);
            root->appendChildNode(new PaintedStrip(window(), strip));
        } else {
            for (int image = 0; image < 2; ++image) {
                QSGImageNode *node = window()->createImageNode();
                node->setOwnsTexture(true);
                root->appendChildNode(node);
            }
        }
        m_panelChanged = true;
        m_stripChanged = true;
        m_wholeStrip = true;
        m_stripsLayout[0] = m_stripsLayout[1] = -1;
    }
    auto *panel = static_cast<QSGImageNode *>(root->firstChild());
    if (m_panelChanged) {
        panel->setTexture(window()->createTextureFromImage(m_panel));
        panel->setRect(QRectF(QPointF(), m_panel.deviceIndependentSize()));
        m_panelChanged = false;
    }
    if (m_stripRect.isEmpty())
        m_stripChanged = false;
    if (painted)
        updatePaintedStrip(panel->nextSibling(), root->lastChild());
    else
        updateStripTextures(panel->nextSibling(), root->lastChild());
    m_stripChanged = false;
    m_wholeStrip = false;
    return root;
}

// The texture shares the strip's pixels until the next one replaces it: the next frame draws
// into the other strip.
void QBlendTreeView::updateStripTextures(QSGNode *stripNode, QSGNode *bandNode)
{
    auto *strip = static_cast<QSGImageNode *>(stripNode);
    auto *band = static_cast<QSGImageNode *>(bandNode);
    if (m_stripChanged) {
        QImage &image = m_strips[m_back];
        paintGauges(image, &m_stripsLayout[m_back], m_back);
        band->setTexture(window()->createTextureFromImage(image));
        if (m_wholeStrip)
            strip->setTexture(window()->createTextureFromImage(image));
        m_back = 1 - m_back;
    }
    if (!m_wholeStrip)
        return;
    strip->setRect(m_stripRect);
    const QRectF pixels = bandPixels();
    band->setRect(stripPlaceOf(pixels));
    band->setSourceRect(pixels);
}

void QBlendTreeView::updatePaintedStrip(QSGNode *stripNode, QSGNode *bandNode)
{
    auto *strip = static_cast<PaintedStrip *>(stripNode);
    auto *band = static_cast<PaintedStrip *>(bandNode);
    if (m_stripChanged)
        paintGauges(strip->pixels, &strip->layout, 0);
    if (m_wholeStrip) {
        strip->show(m_stripRect, QRectF(QPointF(), m_stripRect.size() * m_stripRatio));
        const QRectF pixels = bandPixels();
        band->show(stripPlaceOf(pixels), pixels);
    } else if (m_stripChanged) {
        band->markDirty(QSGNode::DirtyMaterial);
    }
}
