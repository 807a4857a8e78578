// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDTREEVIEW_H
#define QBLENDTREEVIEW_H

#include "qblendtreenode.h"

#include <QtCore/qlist.h>
#include <QtCore/qvariantmap.h>
#include <QtGui/qimage.h>
#include <QtQuick/qquickitem.h>

#include <vector>

class QPainter;

class MORVANE_EXPORT QBlendTreeView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QBlendTreeNode *node READ node WRITE setNode NOTIFY nodeChanged FINAL)
    Q_PROPERTY(bool live READ isLive WRITE setLive NOTIFY liveChanged FINAL)
    QML_NAMED_ELEMENT(BlendTreeInspector)

public:
    explicit QBlendTreeView(QQuickItem *parent = nullptr);
    ~QBlendTreeView() override;

    QBlendTreeNode *node() const;
    void setNode(QBlendTreeNode *node);

    bool isLive() const;
    void setLive(bool live);

    Q_INVOKABLE static QVariantMap snapshot(QBlendTreeNode *node);
    Q_INVOKABLE static QString text(QBlendTreeNode *node);

Q_SIGNALS:
    void nodeChanged();
    void liveChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private Q_SLOTS:
    void shapeChanged();

private:
    struct Row;
    struct Gauge;
    struct Pixels;

    void updateTicking();
    void rebuild();
    void watch(QBlendTreeNode *node);
    void tick();
    int sample(Row &row);
    static bool sampleLeaf(Row &row, qreal *share);
    int updateCycles();
    static QString noteOf(const Row &row);
    static QString secondLineOf(const Row &row);
    void layout();
    bool takeGaugeValues();
    int pixelOf(const Gauge &gauge) const;
    int cursorWidth() const;
    QRectF bandPixels() const;
    QRectF stripPlaceOf(const QRectF &pixels) const;
    void paintGauges(QImage &image, int *layout, int slot);
    static void paintGauge(const Pixels &strip, const Gauge &gauge, int before, int cursor);
    void updateStripTextures(QSGNode *strip, QSGNode *band);
    void updatePaintedStrip(QSGNode *strip, QSGNode *band);
    void paintPanel();
    void paintConnectors(QPainter &painter, const Row &row) const;
    static void paintWarningMark(QPainter &painter, QPointF centre);

    QBlendTreeNode *m_node = nullptr;
    QMetaObject::Connection m_nodeDestroyed;
    bool m_live = true;
    bool m_shapeDirty = true;
    bool m_textDirty = false;
    std::vector<Row> m_rows;
    QList<QMetaObject::Connection> m_watches;
    QMetaObject::Connection m_ticking;
    // What the scene graph shows: the panel with its text as one picture, redrawn when the
    // text changes, and over it the gauges in a strip of their own, redrawn where they move.
    // The strip's pixels are drawn while the scene graph synchronizes, never while it renders.
    QImage m_panel;
    bool m_panelChanged = false;
    std::vector<Gauge> m_gauges;
    QRectF m_stripRect;
    qreal m_stripRatio = 1;
    int m_stripLayout = 0; // counts the layouts: a strip of an earlier one is drawn anew
    bool m_stripChanged = false;
    // For a renderer that draws textures: two strips, so that the one drawn into is never the
    // one whose pixels a texture holds.
    QImage m_strips[2];
    int m_stripsLayout[2] = { -1, -1 };
    int m_back = 0; // the strip that the next frame draws into
    // The rows of the strip whose gauges moved lately, shown over the strip by a node of their
    // own: the strip itself is handed over again only when the band changes.
    std::pair<int, int> m_bandRows { 0, -1 }; // its first and last row of pixels
    bool m_wholeStrip = false;
    qint64 m_moves = 0; // the frames that moved a gauge
    int m_hiddenRows = 0; // rows beyond the most lines that the panel shows
};

#endif // QBLENDTREEVIEW_H
