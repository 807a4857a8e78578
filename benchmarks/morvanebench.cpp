// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "scenes.h"

#include <QtCore/qcommandlineparser.h>
#include <QtCore/qdir.h>
#include <QtCore/qelapsedtimer.h>
#include <QtCore/qfile.h>
#include <QtCore/qmap.h>
#include <QtCore/qprocess.h>
#include <QtCore/qregularexpression.h>
#include <QtCore/qstandardpaths.h>
#include <QtCore/qtemporarydir.h>
#include <QtCore/qthread.h>
#include <QtGui/qguiapplication.h>
#include <QtQml/qqmlengine.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Per-frame cost of a blend tree against what an application would do instead: one Timeline
// applying itself (direct), hand-written blend bindings (hand), and the least work that a
// two-leaf tree must do (floor), and what a blend space over four leaves with two in the mix
// costs against the two-leaf tree (space), as do two footsteps marked on each leaf (marked), and
// a moving 2D space over 64 leaves against one over 4 (plane64, plane4). What sixteen leaves
// running at once cost under a selector or a 1D space against one leaf or two (select16, leaf,
// space32, space2), and the tree against one Timeline when each target object has one animated
// property instead of sixteen (rows ending in ":one"). Wall time per frame is the median of
// repetitions; instructions per frame come from callgrind, counting only the frame loop.

namespace {

// Frames that change every value at every frame.
qreal frameAt(int index)
{
    // Steps by 7.31 and wraps into the range from 1 up to 99: index 0 gives 1, index 1 gives 8.31,
    // index 13 gives 96.03 and index 14 wraps to 5.34. The end frames 0 and 100 are not reached.
    return 1.0 + std::fmod(index * 7.31, 98.0);
}

// Takes frame indexes, not timeline frames. Callers go on from the index where the last run
// stopped, so that values keep changing from one run to the next. Called directly it serves as a
// warm-up that callgrind does not count.
void runFrames(Scene &scene, int first, int count)
{
    for (int index = first; index < first + count; ++index)
        scene.frame(frameAt(index));
}

// The only function that callgrind counts.
Q_NEVER_INLINE void measuredFrames(Scene &scene, int first, int count)
{
    // The function's name is also the pattern that countInstructions() passes to callgrind, so the
    // two must change together.
    runFrames(scene, first, count);
}

// Both figures are per frame. The instructions stay 0 when callgrind was not run or its run
// failed, which ratio() then shows as a dash when it is the divisor.
struct Result
{
    double nanoseconds = 0;
    double instructions = 0;
};

// Only the state after the last frame is compared, so lastFrame must be the index of the frame
// that the scene ran last.
bool checked(const Scene &scene, int lastFrame, const SceneSetup &setup)
{
    QString failure;
    if (scene.check(frameAt(lastFrame), &failure))
        return true;
    std::fprintf(stderr, "%s ends with wrong values: %s\n", qPrintable(setup.name()),
                 qPrintable(failure));
    return false;
}

bool timeScene(QQmlEngine &engine, const SceneSetup &setup, Result *result)
{
    QString error;
    const auto scene = Scene::create(engine, setup, &error);
    if (!scene) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(setup.name()), qPrintable(error));
        return false;
    }
    // Fewer frames for larger scenes keep a repetition at about 40,000 property updates: 2500
    // frames for 16 properties, 156 for 256, and the minimum of 20 for 2048, where the division
    // gives 19.
    const int frames = qMax(20, 40000 / setup.count);
    // Frames 0 to 9 go untimed, so that work done on first use stays out of the samples.
    measuredFrames(*scene, 0, 10);
    std::vector<double> samples;
    int next = 10;
    // Each repetition starts at the index after the one before; with 20 frames they begin at 10,
    // 30, 50 and so on.
    for (int repetition = 0; repetition < 9; ++repetition, next += frames) {
        QElapsedTimer timer;
        timer.start();
        measuredFrames(*scene, next, frames);
        samples.push_back(double(timer.nsecsElapsed()) / frames);
    }
    // The median of nine is the fifth smallest, index 4. nth_element puts just that one in place,
    // which is enough here.
    std::nth_element(samples.begin(), samples.begin() + 4, samples.end());
    result->nanoseconds = samples[4];
    // The loop leaves next one past the last frame: 190 after nine times 20 frames, so frame 189
    // is checked.
    return checked(*scene, next - 1, setup);
}

// Child mode: runs one scene for callgrind, which counts only measuredFrames().
int runRow(const SceneSetup &setup, int frames)
{
    // A process of its own has an engine of its own, so nothing that another scene loaded or
    // cached changes the count.
    QQmlEngine engine;
    QString error;
    const auto scene = Scene::create(engine, setup, &error);
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The warm-up calls runFrames() rather than measuredFrames(), which keeps these three frames
    // out of the count.
    runFrames(*scene, 0, 3);
    measuredFrames(*scene, 3, frames);
    // Frames 3 to frames + 2 were counted: with 4 frames, 3 to 6. The exit status carries the
    // check to the parent, which drops the count of a failing run.
    return checked(*scene, frames + 2, setup) ? 0 : 1;
}

// Runs every scene in its own callgrind process, as many at a time as there are cores:
// instruction counts do not depend on what else runs.
bool countInstructions(const QList<SceneSetup> &setups, const QString &valgrind, const QDir &dir,
                       QMap<QString, Result> *results)
{
    bool ok = true;
    // The processes have no parent; finish() deletes each one, so every entry must pass through it
    // exactly once.
    QList<std::pair<SceneSetup, QProcess *>> running;
    const auto finish = [&](const std::pair<SceneSetup, QProcess *> &row) {
        QProcess *process = row.second;
        // A process that has already ended needs no wait. The others are waited for without a time
        // limit, as a large scene under callgrind can run for long.
        if (process->state() != QProcess::NotRunning)
            process->waitForFinished(-1);
        QFile file(process->property("out").toString());
        // The multiline option lets ^ match at each line start, so the first totals or summary
        // line in the output file supplies the count.
        const QRegularExpression totals(QStringLiteral("^(totals|summary): (\\d+)"),
                                        QRegularExpression::MultilineOption);
        // A file that cannot be opened yields an empty match, so a run that wrote no output ends
        // in the failure branch below.
        const auto match = file.open(QIODevice::ReadOnly)
            ? totals.match(QString::fromLatin1(file.readAll()))
            : QRegularExpressionMatch();
        // Valgrind passes on the exit status of the program it runs, so wrong values or a scene
        // that was not created arrive here as a non-zero code.
        if (process->exitCode() != 0 || !match.hasMatch()) {
            std::fprintf(stderr, "%s: callgrind run failed\n", qPrintable(row.first.name()));
            ok = false;
        } else {
            (*results)[row.first.name()].instructions
                = match.captured(2).toDouble() / process->property("frames").toInt();
        }
        delete process;
    };
    // Reaps whichever run ends first, so one long scene does not hold back the others.
    const auto finishOne = [&] {
        // Polls each process for up to 50 ms in turn until one has ended. The list must not be
        // empty, or the loop would not end; the caller makes sure of it by asking only when the
        // limit, at least 1, is reached.
        for (;;) {
            for (qsizetype i = 0; i < running.size(); ++i) {
                QProcess *process = running[i].second;
                if (process->state() == QProcess::NotRunning || process->waitForFinished(50)) {
                    // The entry leaves the list before finish() deletes its process, so running
                    // holds no dangling pointer.
                    finish(running.takeAt(i));
                    return;
                }
            }
        }
    };
    for (const SceneSetup &setup : setups) {
        if (running.size() >= QThread::idealThreadCount())
            finishOne();
        // Under callgrind far fewer frames do: 64 for 16 properties, 4 for 256, and the minimum of
        // 4 for 2048, where the division gives 0.
        const int frames = qMax(4, 1024 / setup.count);
        // One output file per scene, without colons: tree:mix:16:one becomes tree_mix_16_one.
        // Names differ between setups, so parallel runs do not write over one another.
        const QString out = dir.filePath(setup.name().replace(QLatin1Char(':'), QLatin1Char('_')));
        auto *process = new QProcess;
        process->setProperty("out", out);
        process->setProperty("frames", frames);
        // The child's messages still reach the terminal, while its standard output is dropped and
        // so cannot mix with the tables printed later.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        // Counting is off at the start and is switched on entering measuredFrames and off again on
        // leaving it. Creating the scene, its warm-up and its check therefore add nothing to the
        // total.
        process->start(valgrind,
                       { QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                         QStringLiteral("--toggle-collect=*measuredFrames*"),
                         QStringLiteral("--callgrind-out-file=") + out,
                         QStringLiteral("--log-file=") + out + QStringLiteral(".log"),
                         QCoreApplication::applicationFilePath(), QStringLiteral("--row"),
                         setup.name(), QStringLiteral("--frames"), QString::number(frames) });
        running.append({ setup, process });
    }
    // No more runs are to be started, so the order no longer matters and finish() can simply wait
    // for each.
    while (!running.isEmpty())
        finish(running.takeFirst());
    return ok;
}

// Heap in use after 10,000 frames of a scene, against the heap after warming up.
long long heapGrowth(QQmlEngine &engine, const SceneSetup &setup)
{
    QString error;
    const auto scene = Scene::create(engine, setup, &error);
    if (!scene)
        return -1;
    // A hundred frames first, so that buffers and caches filled on early frames count as part of
    // the starting heap.
    measuredFrames(*scene, 0, 100);
    const size_t before = mallinfo2().uordblks;
    measuredFrames(*scene, 100, 10000);
    // Both readings are made signed before subtracting: a heap that shrank gives a negative number
    // instead of a huge unsigned one.
    return (long long)(mallinfo2().uordblks) - (long long)before;
}

// A dash stands where the divisor is zero, as for a scene that has no result.
QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 4) : QStringLiteral("-");
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object, which picks its platform plugin when constructed.
    // The callgrind children inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowOption(QStringLiteral("row"), QStringLiteral("Run one scene."),
                                       QStringLiteral("approach:types:count"));
    const QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Frames."),
                                          QStringLiteral("count"), QStringLiteral("10"));
    const QCommandLineOption noCallgrind(QStringLiteral("no-callgrind"),
                                         QStringLiteral("Measure wall time only."));
    parser.addOptions({ rowOption, framesOption, noCallgrind });
    parser.process(app);

    // The child process ends in this branch. Status 2 marks a name that does not parse, 1 a scene
    // that failed.
    if (parser.isSet(rowOption)) {
        SceneSetup setup;
        if (!SceneSetup::parse(parser.value(rowOption), &setup))
            return 2;
        return runRow(setup, parser.value(framesOption).toInt());
    }

    // Empty both when callgrind was declined and when valgrind is not installed; either way the
    // tables fall back to wall time.
    const QString valgrind = parser.isSet(noCallgrind)
        ? QString()
        : QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    // The order of this list is the order of the rows in the first table.
    QList<SceneSetup> setups;
    for (Types types : { Types::Real, Types::Mixed }) {
        for (int count : { 16, 256, 2048 }) {
            for (Approach approach :
                 { Approach::Direct, Approach::Hand, Approach::Tree, Approach::DeepTree,
                   Approach::Floor, Approach::Layer, Approach::Space, Approach::Selector,
                   Approach::FadingSelector, Approach::Once, Approach::Marked, Approach::Shot,
                   Approach::Leaf, Approach::Select16, Approach::Space2, Approach::Space32 })
                setups.append({ approach, types, count });
            // The planes' ratio is the node's own cost, which the number of properties does not
            // change; sixty-four timelines of more properties take minutes to create under
            // callgrind.
            if (count == 16) {
                for (Approach approach : { Approach::Plane4, Approach::Plane64 })
                    setups.append({ approach, types, count });
            }
            // A target object per property, as items that each animate one property are.
            for (Approach approach :
                 { Approach::Direct, Approach::Hand, Approach::Tree, Approach::Once,
                   Approach::Leaf, Approach::Select16, Approach::Space2, Approach::Space32 })
                setups.append({ approach, types, count, 1 });
        }
    }
    // The character's eleven joint rotations and its hips' position, when it was converted.
    if (sizeof(MORVANE_CHARACTER_IMPORT_DIR) > 1) {
        // sizeof counts a literal's terminating null, so these rows are added only when the build
        // names a directory.
        for (Approach approach : { Approach::Direct, Approach::Tree, Approach::Once })
            setups.append({ approach, Types::Character, 12 });
    }
    // The walker example's seven animated properties, drawn each frame, with and without the
    // inspector over it.
    for (Approach approach : { Approach::Tree, Approach::Inspected })
        setups.append({ approach, Types::Walker, 7 });

    QQmlEngine engine;
    bool ok = true;
    QMap<QString, Result> results;
    // timeScene() stands before && so that it runs for every scene, even after one has failed.
    for (const SceneSetup &setup : setups)
        ok = timeScene(engine, setup, &results[setup.name()]) && ok;
    // Every tree scene, mixed types; the planes at the size their rows have.
    QList<std::pair<SceneSetup, long long>> growths;
    for (Approach approach :
         { Approach::Tree, Approach::DeepTree, Approach::Floor, Approach::Layer, Approach::Space,
           Approach::Selector, Approach::FadingSelector, Approach::Once, Approach::Marked,
           Approach::Shot, Approach::Leaf, Approach::Select16, Approach::Space2,
           Approach::Space32, Approach::Plane4, Approach::Plane64 }) {
        const bool plane = approach == Approach::Plane4 || approach == Approach::Plane64;
        const SceneSetup setup { approach, Types::Mixed, plane ? 16 : 256 };
        growths.append({ setup, heapGrowth(engine, setup) });
    }
    // Holds callgrind's output files and logs, and is removed with them when main() returns.
    QTemporaryDir dir;
    if (!valgrind.isEmpty())
        ok = countInstructions(setups, valgrind, QDir(dir.path()), &results) && ok;

    std::printf(
        "| scene | types | per target | N | ns/frame | instructions/frame "
        "| instructions/property/frame |\n"
        "|---|---|---:|---:|---:|---:|---:|\n");
    // Walks the setups, not the results: a QMap would give the rows sorted by name.
    for (const SceneSetup &setup : setups) {
        const Result &result = results.value(setup.name());
        const QStringList parts = setup.name().split(QLatin1Char(':'));
        // Only the generated documents spread their properties by perTarget; the other rows show a
        // dash.
        const bool shaped = setup.types == Types::Real || setup.types == Types::Mixed;
        std::printf("| %s | %s | %s | %d | %.0f | %.0f | %.0f |\n", qPrintable(parts[0]),
                    qPrintable(parts[1]),
                    shaped ? qPrintable(QString::number(setup.perTarget)) : "-", setup.count,
                    result.nanoseconds, result.instructions, result.instructions / setup.count);
    }

    const bool counted = !valgrind.isEmpty();
    std::printf("\nRatios of the two-leaf tree, by %s:\n\n"
                "| types | N | tree/direct | tree/hand | tree/floor | per property, N / 256 "
                "| once/direct | once/hand | space/tree | marked/tree | shot/tree |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n",
                counted ? "instructions" : "wall time");
    for (const char *types : { "real", "mix" }) {
        for (int count : { 16, 256, 2048 }) {
            // Cost per property, from the row without the :one suffix. Dividing by n lets
            // different sizes be compared: a tree that costs eight times as much at 2048 as at 256
            // shows 1.0000 under N / 256. The key must be spelled as SceneSetup::name() spells it.
            const auto value = [&](const char *approach, int n) {
                const Result &result
                    = results.value(QStringLiteral("%1:%2:%3").arg(approach, types).arg(n));
                return (counted ? result.instructions : result.nanoseconds) / n;
            };
            std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", types,
                        count,
                        qPrintable(ratio(value("tree", count), value("direct", count))),
                        qPrintable(ratio(value("tree", count), value("hand", count))),
                        qPrintable(ratio(value("tree", count), value("floor", count))),
                        qPrintable(ratio(value("tree", count), value("tree", 256))),
                        qPrintable(ratio(value("once", count), value("direct", count))),
                        qPrintable(ratio(value("once", count), value("hand", count))),
                        qPrintable(ratio(value("space", count), value("tree", count))),
                        qPrintable(ratio(value("marked", count), value("tree", count))),
                        qPrintable(ratio(value("shot", count), value("tree", count))));
        }
    }
    std::printf("\nAn additive layer (a third leaf added over the two-leaf tree), by %s:\n\n"
                "| types | N | layer/tree | added per property per frame |\n"
                "|---|---:|---:|---:|\n",
                counted ? "instructions" : "wall time");
    for (const char *types : { "real", "mix" }) {
        for (int count : { 16, 256, 2048 }) {
            // Per property again, so that the difference between layer and tree is what the third
            // leaf adds to one property in one frame.
            const auto value = [&](const char *approach) {
                const Result &result
                    = results.value(QStringLiteral("%1:%2:%3").arg(approach, types).arg(count));
                return (counted ? result.instructions : result.nanoseconds) / count;
            };
            std::printf("| %s | %d | %s | %.0f%s |\n", types, count,
                        qPrintable(ratio(value("layer"), value("tree"))),
                        value("layer") - value("tree"), counted ? "" : " ns");
        }
    }
    std::printf("\nSixteen leaves running against one or two, and the tree with sixteen "
                "properties or one per target object, by %s:\n\n"
                "| types | N | per target | select16/leaf | space32/space2 | tree/direct "
                "| tree/hand | once/direct |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|\n",
                counted ? "instructions" : "wall time");
    for (const char *types : { "real", "mix" }) {
        for (int count : { 16, 256, 2048 }) {
            for (int perTarget : { 16, 1 }) {
                // Whole frames, not divided by count, since both sides of each ratio here have the
                // same number of properties. The suffix selects the rows with one property per
                // target.
                const auto value = [&](const char *approach) {
                    const Result &result = results.value(
                        QStringLiteral("%1:%2:%3%4")
                            .arg(approach, types)
                            .arg(count)
                            .arg(perTarget == 1 ? QStringLiteral(":one") : QString()));
                    return counted ? result.instructions : result.nanoseconds;
                };
                std::printf("| %s | %d | %d | %s | %s | %s | %s | %s |\n", types, count,
                            perTarget, qPrintable(ratio(value("select16"), value("leaf"))),
                            qPrintable(ratio(value("space32"), value("space2"))),
                            qPrintable(ratio(value("tree"), value("direct"))),
                            qPrintable(ratio(value("tree"), value("hand"))),
                            qPrintable(ratio(value("once"), value("direct"))));
            }
        }
    }
    std::printf("\nA 2D blend space with its value moving, over 64 leaves against 4, by %s:\n\n"
                "| types | N | plane64/plane4 |\n"
                "|---|---:|---:|\n",
                counted ? "instructions" : "wall time");
    for (const char *types : { "real", "mix" }) {
        // The key is fixed at 16, the one size at which the plane scenes are set up.
        const auto value = [&](const char *approach) {
            const Result &result = results.value(QStringLiteral("%1:%2:16").arg(approach, types));
            return counted ? result.instructions : result.nanoseconds;
        };
        std::printf("| %s | 16 | %s |\n", types,
                    qPrintable(ratio(value("plane64"), value("plane4"))));
    }
    // The 7 must match the count given to the walker's setups above, or the lookup finds nothing
    // and yields 0.
    const auto walker = [&](const char *approach) {
        const Result &result = results.value(QStringLiteral("%1:walker:7").arg(approach));
        return counted ? result.instructions : result.nanoseconds;
    };
    std::printf("\nThe walker drawn offscreen, by %s per frame: %.0f with the inspector shown, "
                "%.0f without, inspected/plain %s\n",
                counted ? "instructions" : "wall time (ns)", walker("inspected"), walker("tree"),
                qPrintable(ratio(walker("inspected"), walker("tree"))));
    std::printf("\nHeap growth over 10,000 frames, in bytes (-1: the scene failed):\n\n"
                "| scene | growth |\n|---|---:|\n");
    for (const auto &[setup, growth] : std::as_const(growths))
        std::printf("| %s | %lld |\n", qPrintable(setup.name()), growth);
    if (!ok)
        std::fprintf(stderr, "some scenes failed\n");
    // The status covers the timed runs, their final checks and the callgrind runs, so a script can
    // tell a complete table from a partial one.
    return ok ? 0 : 1;
}
