#pragma once

class QApplication;

// What the program sets up once its QApplication exists and before the first window: the
// icon from the program's resource, the names the desktop shows, and Qt's own texts in
// German. The resource lives in the static UI library, which registers nothing by itself.
void prepareWindowApplication(QApplication &app);
