#pragma once

#include <QString>

// The texts that more than one step of a conversion shows, kept once so they cannot drift.
QString noTargetFolderText(); // "Kein Zielverzeichnis angegeben."
// An output whose name is that of one of the run's own pictures is not written.
QString sourceClashText(const QString &path);
QString pictureNotMadeText(const QString &path);
QString notWrittenText(const QString &path, const QString &reason);
QString targetBusyText(const QString &folder);
QString noPicturesText();
