#include "VideoFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Bytes that are no video of any kind, under every container's name and with
// a reference of the same noise: each file fails, nothing hangs, nothing but
// the scan log is left in the Repaired folder.
TEST(GarbageInput, EveryContainerReportsFailure)
{
    QTemporaryDir dir;
    QByteArray noise(300000, '\0');
    quint32 state = 12345;
    for (char& b : noise) {
        state = state * 1103515245u + 12345u;
        b = char(state >> 23);
    }
    QStringList files;
    for (const char* suffix : {"mov", "MP4", "3gp", "flv", "MTS", "avi", "mkv", "mpg", "wmv"}) {
        const QString path = dir.filePath(QString("noise.%1").arg(suffix));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(noise);
        files << path;
    }
    const QString reference = dir.filePath("reference/sample.mov");
    QDir().mkpath(dir.filePath("reference"));
    QFile ref(reference);
    ASSERT_TRUE(ref.open(QIODevice::WriteOnly));
    ref.write(noise);
    ref.close();

    for (const QString& withReference : {QString(), reference}) {
        const BatchRecord batch = runBatch(files, withReference);
        ASSERT_EQ(batch.statuses.size(), files.size());
        for (const StatusRecord& status : batch.statuses)
            EXPECT_FALSE(status.repaired) << status.name.toStdString();
        EXPECT_EQ(batch.events.last(), "RepairFinish");
        EXPECT_EQ(QDir(dir.filePath("Repaired")).entryList(QDir::Files), QStringList{"logFile.txt"});
    }
}
