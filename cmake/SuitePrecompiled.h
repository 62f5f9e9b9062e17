// Headers most of the suite's sources read, compiled once per set of compile
// options instead of once per compile unit (cmake/PrecompiledHeaders.cmake).
// The test framework is taken only into the test side's header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#if __has_include(<QString>)
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#endif

#if __has_include(<QWidget>)
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>
#endif

// Test programs and their helpers: the only targets given the fixture folder.
#if defined(SUITE_FIXTURE_DIR)
#include <gtest/gtest.h>
#if __has_include(<QTest>)
#include <QTest>
#endif
#endif
