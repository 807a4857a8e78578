// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "scenes.h"

#include <QtCore/qabstractanimation.h>
#include <QtCore/qcoreapplication.h>
#include <QtQml/qqmlengine.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace {

// The walker example as it plays, in a window of the offscreen platform: its software
// renderer on the loop of the GUI thread. Each frame moves the animation clock and renders, as
// the window's update request does; the inspector, when shown, reads the tree in that frame.
class WalkerScene : public Scene
{
public:
    WalkerScene(QQmlEngine &engine, bool inspected) : m_view(&engine, nullptr)
    {
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.setSource(QUrl(QStringLiteral("qrc:/walker/Walker.qml")));
        if (!m_view.rootObject())
            return;
        m_view.rootObject()->setProperty("inspecting", inspected);
        // Wide enough for the inspector to stand beside the figure, as in the README's picture.
        m_view.resize(800, 360);
        QObject::connect(&m_view, &QQuickWindow::frameSwapped, [this] { ++m_frames; });
        m_view.show();
        while (!m_view.isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_driver.install();
    }
    ~WalkerScene() override { m_driver.uninstall(); }

    bool ready() const { return m_view.rootObject() && m_view.isExposed(); }

    void frame(qreal) override
    {
        QCoreApplication::sendPostedEvents();
        m_driver.step();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&m_view, &request);
        ++m_requests;
    }

    // Every frame was drawn.
    bool check(qreal, QString *failure) const override
    {
        if (m_frames >= m_requests)
            return true;
        *failure = QStringLiteral("%1 frames drawn of %2").arg(m_frames).arg(m_requests);
        return false;
    }

private:
    QQuickView m_view;
    FrameClock m_driver;
    int m_frames = 0;
    int m_requests = 0;
};

} // namespace

std::unique_ptr<Scene> createWalkerScene(QQmlEngine &engine, const SceneSetup &setup,
                                         QString *error)
{
    auto scene = std::make_unique<WalkerScene>(engine, setup.approach == Approach::Inspected);
    if (!scene->ready()) {
        *error = QStringLiteral("the walker did not load or show");
        return nullptr;
    }
    return scene;
}
