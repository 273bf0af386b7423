#pragma once

#include <QString>

class QMimeData;

// The folder a drop on the main window stands for: the first local folder among the dropped
// URLs, or the folder of the first local file that is there (a dropped picture stands for the
// folder it lies in); empty when there is none, as for a web address.
QString droppedFolder(const QMimeData *data);
