/*
 * Puts test bytes through the repair engine by way of real files: the input goes into the run's
 * inputs folder, jpg_repair works on that path, and every name it lists is read back from the temp
 * folder.
 */
#include "tests/photorepair/raw/RawInputs.h"

#include "photorepair/engine/jpg_repair.h"
#include "tests/photorepair/engine/RepairFixture.h"

#include <QDir>
#include <QFile>

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray LargeJpeg() { return ReadAll(JpegFixture("q75.jpg")); }
QByteArray SmallJpeg() { return ReadAll(JpegFixture("thumb.jpg")); }

QString InputPath(ZuderazTalwickApp& app, const QString& name)
{
    return app.RunSubfolder("inputs") + name;
}

std::vector<std::pair<QString, QByteArray>> RepairRaw(ZuderazTalwickApp& app, const QString& name,
                                                      const QByteArray& bytes)
{
    const QString path = InputPath(app, name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
        f.close();
    }
    // Cleared so that names from an earlier call on the same app are not returned again.
    app.m_RepairedPathList.clear();
    app.m_CurrentFilePath = path;
    jpg_repair engine(app);
    engine.repairing(QString());
    std::vector<std::pair<QString, QByteArray>> outputs;
    for (const QString& listed : app.m_RepairedPathList)
        outputs.emplace_back(listed, ReadAll(app.m_TempFolderPath + listed));
    return outputs;
}
