#pragma once

#include "tests/photorepair/heic/HeicWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Inputs of the HEIC repair tests: the files tests/fixtures/make-heic.sh
// makes with heif-enc, the tiles taken out of them, and the bytes a rebuild
// must write, worked out here from the stored layout rows.

QString HeicFixture(const QString& name);

// The hvcC payload shared by the heif-enc tiles, and `count` of their NAL
// units (the eight tiles over and over).
QByteArray RealHvcC();
QList<QByteArray> RealTiles(int count);

// `count` fake tile units of differing sizes opening with 28 01 AF 80.
QList<QByteArray> FakeTiles(int count);

struct StoredRow
{
    unsigned entryCount; // N
    unsigned gridItem;   // G, also the primary item
    unsigned tileItems;  // T
};

// The file a rebuild writes for boxes laid out as `layout` (or those of a
// sample): "ftyp", a "meta" of the stored row holding the copied boxes (of
// "iinf" the entries of the items located alone) and an "iloc" of the row's
// items pointing at the tiles appended, every size measured, and an "mdat"
// holding the tiles: in the iPhone order every byte from the first tile on,
// in the Android order `tilesCopied` units.
QByteArray ExpectedRebuild(const HeicWriter::Layout& boxes, const HeicWriter::Layout& tiles,
                           const QByteArray& damaged, HeicWriter::Order order, const StoredRow& row,
                           const QList<QByteArray>& tilesCopied = {});

QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& bytes);

// heif-info's listing of a file and its exit code.
QString HeifInfo(const QString& path, int* exitCode = nullptr);
