// The video capture control's properties: defaults, limits, the driver choice and what it
// refuses without a camera.
#include "ui/pictures/VideoCap.h"

#include <QCameraDevice>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace meddesk;

class VideoCapTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsAndLimits()
    {
        TVideoCap cap;
        cap.setDrivers({});
        QCOMPARE(cap.size(), QSize(100, 100));
        struct Default {
            const char *name;
            QVariant value;
        };
        const Default defaults[] = {
            {"DriverOpen", false},          {"DriverIndex", -1},
            {"DriverName", QString()},      {"VideoOverlay", false},
            {"VideoPreview", false},        {"PreviewScaleToWindow", false},
            {"PreviewScaleProportional", false}, {"PreviewRate", 30},
            {"MicroSecPerFrame", 66667},    {"FrameRate", 15},
            {"CapAudio", false},            {"VideoFileName", QStringLiteral("Video.avi")},
            {"SingleImageFile", QStringLiteral("Capture.bmp")}, {"CapTimeLimit", 0},
            {"CapIndexSize", 0},            {"CapToFile", true},
            {"BufferFileSize", 0},
        };
        for (const Default &d : defaults)
            QVERIFY2(cap.property(d.name) == d.value, d.name);

        // Each property set to a value, and what it holds afterwards.
        struct Case {
            const char *name;
            QVariant set;
            QVariant held;
        };
        const Case cases[] = {
            {"PreviewRate", 0, 1},           {"PreviewRate", 50, 30},          {"PreviewRate", 12, 12},
            {"MicroSecPerFrame", 1000, 33333}, {"MicroSecPerFrame", 40000, 40000},
            {"CapIndexSize", 100, 1800},     {"CapIndexSize", 400000, 324000}, {"CapIndexSize", 0, 0},
            {"CapIndexSize", 5000, 5000},
        };
        for (const Case &c : cases) {
            QVERIFY(cap.setProperty(c.name, c.set));
            QVERIFY2(cap.property(c.name) == c.held, qPrintable(QStringLiteral("%1 = %2").arg(c.name, c.set.toString())));
        }
        // A frame rate sets the frame period without its lower bound; 0 leaves it.
        cap.setProperty("FrameRate", 60);
        QCOMPARE(cap.MicroSecPerFrame(), 16667);
        cap.setProperty("FrameRate", 7);
        QCOMPARE(cap.MicroSecPerFrame(), 142857);
        cap.setProperty("FrameRate", 0);
        QCOMPARE(cap.MicroSecPerFrame(), 142857);

        // A 640 by 480 picture shown proportionally in 400 by 200 takes 267 by 200.
        QCOMPARE(TVideoCap::ProportionalSize(QSize(400, 200), QSize(640, 480)), QSize(267, 200));
        QCOMPARE(TVideoCap::ProportionalSize(QSize(200, 400), QSize(640, 480)), QSize(200, 150));
    }

    void withoutACameraNothingOpens()
    {
        TVideoCap cap;
        // One driver: a number past it chooses none.
        cap.setDrivers({QCameraDevice()});
        cap.setDriverIndex(7);
        QCOMPARE(cap.DriverIndex(), -1);
        QCOMPARE(cap.DriverName(), QString());
        cap.setDriverName(QStringLiteral("没有这个摄像头"));
        QCOMPARE(cap.DriverIndex(), -1);

        cap.setDrivers({});
        cap.setDriverIndex(0);
        QCOMPARE(cap.DriverIndex(), -1);
        const std::function<void()> opens[] = {[&] { cap.setDriverOpen(true); }, [&] { cap.setVideoPreview(true); }};
        for (const auto &open : opens) {
            try {
                open();
                QFAIL("opened without a camera");
            } catch (const VideoCapError &e) {
                QCOMPARE(e.text(), QStringLiteral("无摄像头驱动可供选择！"));
            }
            QVERIFY(!cap.DriverOpen());
            QVERIFY(!cap.VideoPreview());
        }
        // No camera: no format or source to choose, and no dialog.
        QVERIFY(!cap.ShowVideoFormatDialog());
        QVERIFY(!cap.ShowVideoSourceDialog());
        QVERIFY(!cap.HasOverlay());
        QVERIFY_THROWS_EXCEPTION(VideoCapError, cap.setVideoOverlay(true));
        // Saving or grabbing a frame with the driver closed fails without a message and writes nothing.
        QTemporaryDir dir;
        cap.setProperty("SingleImageFile", dir.filePath(QStringLiteral("Capture.bmp")));
        QVERIFY(!cap.SaveFrameToFile());
        QVERIFY(!cap.GrabFrame());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Capture.bmp"))));
        QCOMPARE(cap.ImageWidth(), 0);
        QCOMPARE(cap.ImageHeight(), 0);
    }
};

QTEST_MAIN(VideoCapTest)
#include "VideoCapTest.moc"
