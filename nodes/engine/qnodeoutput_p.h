// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QNODEOUTPUT_P_H
#define QNODEOUTPUT_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include "engine/qframeslots_p.h"

class QBlendTreeNode;

class QNodeOutput
{
public:
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool writesOncePerFrame() const { return m_writeOncePerFrame; }
    void setWritesOncePerFrame(bool once) { m_writeOncePerFrame = once; }

    // The node, which holds this part, replaced its table: it is written now, or waits for the
    // frame. Returns whether the node outlived its writes.
    bool frameDataChanged(QBlendTreeNode *node);
    // Writes what waits for the frame, if anything, now.
    void flush(QBlendTreeNode *node);
    // Whether the node's mixing waits for the frame's write: for a node that writes once per
    // frame and feeds no other node.
    bool postponesMixing(QBlendTreeNode *node, bool feedsNone);

private:
    bool write(QBlendTreeNode *node);
    void schedule(QBlendTreeNode *node);
    static void logWrites(const QBlendTreeNode *node, const QFrameSlots &entries);

    bool m_enabled = false;
    bool m_writeOncePerFrame = false;
    // A write waits for the frame, and with it the mixing that the node postponed.
    bool m_pending = false;
    bool m_mixPending = false;
    // The postponed mixing runs: its announcement writes at once.
    bool m_flushing = false;
    // Writes within writes, and whether the loop that they make was warned of.
    int m_depth = 0;
    bool m_feedbackWarned = false;
};

#endif // QNODEOUTPUT_P_H
