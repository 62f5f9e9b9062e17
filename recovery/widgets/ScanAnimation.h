#pragma once

class QLabel;
class QMovie;
class QObject;

// Replaces `movie` by a new, running scanning animation owned by `owner`,
// shown in `label` when one is given (the drive-list refresh of the pages),
// scaled to fit the label whole.
void RestartScanAnimation(QMovie*& movie, QObject* owner, QLabel* label = nullptr);
