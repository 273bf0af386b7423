#pragma once

#include "imaging/PictureStatus.h"

#include <QString>

#include <memory>

class PictureFile;

// What PictureFile::open found, as a value the caller branches on: the file when it is a
// picture, otherwise why not. The caller decides whether and how the reason is shown.
struct PictureOpening
{
    std::shared_ptr<const PictureFile> file; // set exactly when status is Picture
    PictureStatus status = PictureStatus::Unreadable;
    QString reason; // in German; empty exactly when status is Picture
};
