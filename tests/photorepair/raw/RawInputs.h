#pragma once

#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The two real JPEGs that the RAW inputs of these tests embed.
QByteArray LargeJpeg();
QByteArray SmallJpeg();

// Writes `bytes` as `name` into a folder of `app`'s run and repairs it as the
// repair run does; returns the listed outputs with their bytes.
std::vector<std::pair<QString, QByteArray>> RepairRaw(ZuderazTalwickApp& app, const QString& name,
                                                      const QByteArray& bytes);
QString InputPath(ZuderazTalwickApp& app, const QString& name);
QByteArray ReadAll(const QString& path);
