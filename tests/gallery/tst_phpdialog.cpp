/*
 * Opens the PHP page dialog with real widgets, works it by key and mouse, and compares its fields,
 * the page text and the files on disk with what PhpPage gives for the same inputs. Widgets are
 * found by object name, and the dialog's messages land in the shared m_prompt, where the tests
 * read them. One temporary folder serves all tests and is emptied before each, so a test plants
 * its files before it opens the dialog, which reads the folder when it fills the page. The last
 * test goes through openForTarget(), which blocks, and needs a timer to close what it opens.
 */
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "TestPictures.h"
#include "framework/ModelessDialog.h"
#include "gallery/PhpDialog.h"
#include "gallery/PhpPage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

// fromUtf16 gets no length here and reads up to the terminating zero of PhpPage's constant.
const QString kDefaultCaption = QString::fromUtf16(PhpPage::kDefaultCaption);

// QPlainTextEdit gives its lines back with a bare LF, while the filled template ends them in CR
// LF. Putting the CR back makes the two comparable: "a\nb" becomes "a\r\nb".
QString pageOf(const PhpDialog &dialog)
{
    return dialog.findChild<QPlainTextEdit *>("phpText")->toPlainText().replace("\n", "\r\n");
}

// Null when no line edit has that object name. Callers use the result unchecked, so the names here
// must match those the dialog sets.
QLineEdit *field(const PhpDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(name);
}

// QTest::keyClicks knows only ASCII.
void type(QWidget *widget, QChar c)
{
    // A letter such as ü (U+00FC) is above 0x7F and goes out as an event that carries its text but
    // no known key.
    if (c.unicode() < 0x80)
        QTest::keyClick(widget, char(c.unicode()));
    else
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString writtenNote(const PhpDialog &dialog)
{
    const auto *note = dialog.findChild<QLabel *>("writtenNote");
    return note ? note->text() : QString("(kein Hinweis)");
}

// The click is handled before mouseClick returns, so callers can check its effect in the next
// statement.
void click(const PhpDialog &dialog, const char *name)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(name), Qt::LeftButton);
}

} // namespace

// The page dialog with real widgets.
class TestPhpDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    // Qt Test runs a slot ending in _data to fill the table, then the slot without the ending once
    // per row.
    void opensWithTheFilledTemplate_data();
    void opensWithTheFilledTemplate();
    void startsWithTheHeadingOfThePageThere_data();
    void startsWithTheHeadingOfThePageThere();
    void headingFollowsIntoThePageOnEveryKeystroke();
    void defaultsRebuildThePage();
    void writesThePageAndWritesItAgain();
    void enterNeitherClosesNorWrites();
    void writeFailureIsShownAndTheDialogStaysOpen();
    void htmlButtonWritesTheGalleryWithTheHeading_data();
    void htmlButtonWritesTheGalleryWithTheHeading();
    void looksLikeTheOtherDialogsAndCoversItsOpener();
    void openerChecksTheFolderBeforeTheDialog();

private:
    QString path(const QString &relative) const { return m_dir.path() + '/' + relative; }
    std::unique_ptr<PhpDialog> shownDialog(const QString &zipName = "fotos.zip");
    // The dialogs hold a pointer to it, so it has to outlive them; they are locals of the test
    // functions.
    ScriptedPrompt m_prompt;
    QTemporaryDir m_dir;
};

// removeRecursively() deletes the folder itself as well, so it is made again under the same path,
// which m_dir still removes at the end. Messages are cleared too, or those of one test would count
// in the next.
void TestPhpDialog::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_prompt.clear();
}

// Shown without exec(), so control comes back to the test while the dialog is open. The folder is
// passed with its closing slash, and "orgpic" is the stem of the originals to count.
std::unique_ptr<PhpDialog> TestPhpDialog::shownDialog(const QString &zipName)
{
    auto dialog = std::make_unique<PhpDialog>(m_dir.path() + '/', zipName, "orgpic", &m_prompt);
    dialog->show();
    return dialog;
}

void TestPhpDialog::opensWithTheFilledTemplate_data()
{
    QTest::addColumn<QString>("zipName");
    QTest::addColumn<QString>("expectedZip");
    QTest::newRow("archive in the folder") << "fotos.zip"
                                           << "fotos.zip";
    // No file of this name is planted, so the page must leave the archive empty instead of naming
    // one that is not there.
    QTest::newRow("archive elsewhere") << "andere.zip"
                                       << "";
}

void TestPhpDialog::opensWithTheFilledTemplate()
{
    QFETCH(QString, zipName);
    QFETCH(QString, expectedZip);
    // Of the 27 pictures planted, 25 count: the one in the subfolder and tn1.jpg with its other
    // stem must stay out.
    for (int i = 1; i <= 25; ++i)
        TestFiles::write(path(QString("orgpic%1.jpg").arg(i)));
    TestFiles::write(path("sub/orgpic26.jpg"));
    TestFiles::write(path("tn1.jpg"));
    TestFiles::write(path("fotos.zip"));

    const auto dialog = shownDialog(zipName);
    QCOMPARE(dialog->windowTitle(), "PHP Datei schreiben");
    QCOMPARE(field(*dialog, "folderDisplay")->text(), m_dir.path() + '/');
    QVERIFY(field(*dialog, "folderDisplay")->isReadOnly());
    QCOMPARE(field(*dialog, "fileName")->text(), "m_index.php");
    QCOMPARE(field(*dialog, "caption")->text(), kDefaultCaption);
    QCOMPARE(pageOf(*dialog), PhpPage::fillTemplate(kDefaultCaption, expectedZip, 25));
}

void TestPhpDialog::startsWithTheHeadingOfThePageThere_data()
{
    QTest::addColumn<QString>("planted"); // page, fifo, none
    QTest::addColumn<QString>("heading");
    // Quotes, an umlaut and an emoji: escaping, code page and character reference must all be
    // undone on reading.
    QTest::newRow("page written before") << "page" << QString::fromUtf8("Strand \"Süd\" 😀");
    QTest::newRow("no page") << "none" << kDefaultCaption;
    QTest::newRow("a pipe under the page's name") << "fifo" << kDefaultCaption;
}

// A page written again keeps the heading the user gave it; the page text is the template
// with that heading, as "Standardwerte" makes it.
void TestPhpDialog::startsWithTheHeadingOfThePageThere()
{
    QFETCH(QString, planted);
    QFETCH(QString, heading);
    const QString page = path("m_index.php");
    // The old page says 7 photos, but the folder then holds one original. The new page must say 1,
    // so nothing but the heading is carried over.
    if (planted == "page")
        QVERIFY(PhpPage::write(page, PhpPage::fillTemplate(heading, "", 7)));
    else if (planted == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(page).constData(), 0600), 0);
    TestFiles::write(path("orgpic1.jpg"));
    const auto dialog = shownDialog();
    QCOMPARE(field(*dialog, "caption")->text(), heading);
    QCOMPARE(pageOf(*dialog), PhpPage::fillTemplate(heading, "", 1));
    // The button must keep the heading read from the page and not fall back to the template's own.
    click(*dialog, "defaultsButton");
    QCOMPARE(field(*dialog, "caption")->text(), heading);
}

void TestPhpDialog::headingFollowsIntoThePageOnEveryKeystroke()
{
    const auto dialog = shownDialog();
    auto *caption = field(*dialog, "caption");
    auto *page = dialog->findChild<QPlainTextEdit *>("phpText");
    // Typing goes in at the cursor, which has to stand behind the last line for the addition to
    // end the page.
    page->moveCursor(QTextCursor::End);
    QTest::keyClicks(page, "// von Hand");
    // Every expectation below is worked out from this one text, while the dialog changes its page
    // step by step. Damage left by an earlier keystroke would therefore show in a later
    // comparison.
    const QString handEdited = pageOf(*dialog);
    QVERIFY(handEdited.endsWith("\r\n// von Hand"));

    caption->selectAll();
    QTest::keyClick(caption, Qt::Key_Backspace);
    QCOMPARE(pageOf(*dialog), PhpPage::replaceCaption(handEdited, ""));
    QVERIFY(pageOf(*dialog).contains("$ueberschrift = \"\";"));
    // These characters need escaping in a PHP string, so after the first quote is typed the dialog
    // has to find the end of a value that holds a quote itself.
    const QString typed = QString::fromUtf8("Grüße \"$x\" \\");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        type(caption, typed[i]);
        QCOMPARE(caption->text(), typed.left(i + 1));
        QCOMPARE(pageOf(*dialog), PhpPage::replaceCaption(handEdited, typed.left(i + 1)));
    }
    QVERIFY(pageOf(*dialog).contains(
            QString::fromUtf8("$ueberschrift = \"Grüße \\\"\\$x\\\" \\\\\";")));
    QVERIFY(pageOf(*dialog).endsWith("// von Hand"));
}

void TestPhpDialog::defaultsRebuildThePage()
{
    const auto dialog = shownDialog();
    field(*dialog, "fileName")->setText("other.php");
    auto *page = dialog->findChild<QPlainTextEdit *>("phpText");
    page->moveCursor(QTextCursor::End);
    QTest::keyClicks(page, "// weg");
    QTest::keyClicks(field(*dialog, "caption"), "!");

    // File name and page text go back to the defaults, so "// weg" is lost. The heading with its
    // "!" stays and is filled into the new page; the folder is empty, hence no archive and 0
    // photos.
    click(*dialog, "defaultsButton");
    QCOMPARE(field(*dialog, "fileName")->text(), "m_index.php");
    QCOMPARE(field(*dialog, "caption")->text(), kDefaultCaption + "!");
    QCOMPARE(pageOf(*dialog), PhpPage::fillTemplate(kDefaultCaption + "!", "", 0));
}

void TestPhpDialog::writesThePageAndWritesItAgain()
{
    const auto dialog = shownDialog();
    field(*dialog, "fileName")->setText("index.php");
    QCOMPARE(writtenNote(*dialog), QString());
    click(*dialog, "writeButton");
    QVERIFY(dialog->isVisible());
    // Said in the dialog, not in a box to be clicked away.
    QCOMPARE(writtenNote(*dialog),
             QString::fromUtf8("Die Seite wurde nach „%1“ geschrieben.").arg(path("index.php")));
    QCOMPARE(TestFiles::read(path("index.php")),
             PhpPage::encodeWindows1252(PhpPage::fillTemplate(kDefaultCaption, "", 0)));
    // The literal is split because a hex escape takes in every hex digit after it, and the "be"
    // that follows would be swallowed.
    QVERIFY(TestFiles::read(path("index.php"))
                    .contains("Bild\xFC"
                              "berschrift"));

    // The second page is far shorter than the first and must replace it whole. The Enter key adds
    // a LF in the editor, which reaches the file as CR LF.
    auto *page = dialog->findChild<QPlainTextEdit *>("phpText");
    page->selectAll();
    QTest::keyClicks(page, "<?php ?>");
    QTest::keyClick(page, Qt::Key_Return);
    click(*dialog, "writeButton");
    QCOMPARE(TestFiles::read(path("index.php")), QByteArray("<?php ?>\r\n"));
    QVERIFY(m_prompt.messages().isEmpty());

    field(*dialog, "fileName")->setText("zweite.php");
    click(*dialog, "writeButton");
    QCOMPARE(writtenNote(*dialog),
             QString::fromUtf8("Die Seite wurde nach „%1“ geschrieben.").arg(path("zweite.php")));
}

void TestPhpDialog::enterNeitherClosesNorWrites()
{
    const auto dialog = shownDialog();
    // A dialog usually hands Return and Enter to its default button. Here neither key may write or
    // close, while Escape still rejects.
    QTest::keyClick(field(*dialog, "caption"), Qt::Key_Return);
    QTest::keyClick(field(*dialog, "fileName"), Qt::Key_Enter);
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFileInfo::exists(path("m_index.php")));
    QTest::keyClick(field(*dialog, "caption"), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestPhpDialog::writeFailureIsShownAndTheDialogStaysOpen()
{
    // The dialog opens on a folder that does not exist; the failure comes only with the write.
    PhpDialog dialog(path("missing/"), "fotos.zip", "orgpic", &m_prompt);
    dialog.show();
    click(dialog, "writeButton");
    QCOMPARE(m_prompt.messages(),
             QStringList {path("missing/m_index.php") + " enthält eine falsche Pfadangabe."});
    QVERIFY(dialog.isVisible());
    QCOMPARE(writtenNote(dialog), QString());

    // Without a file name the target is the folder path itself, so the message names that.
    m_prompt.clear();
    field(dialog, "fileName")->clear();
    click(dialog, "writeButton");
    QCOMPARE(m_prompt.messages(),
             QStringList {path("missing/") + " enthält eine falsche Pfadangabe."});
    QVERIFY(dialog.isVisible());
}

void TestPhpDialog::htmlButtonWritesTheGalleryWithTheHeading_data()
{
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<int>("cells"); // -1: nothing to make a gallery of
    // The output name is set to "kachel" below, so both squares are found. In the next row
    // quad0.jpg is there but does not carry the set name, so there is nothing to show.
    QTest::newRow("squares of the given name") << QStringList {"kachel0.jpg", "kachel1.jpg"} << 2;
    QTest::newRow("squares of the default name only") << QStringList {"quad0.jpg"} << -1;
}

// The gallery takes the output names the conversion dialog hands over and the heading as typed;
// it writes no PHP page.
void TestPhpDialog::htmlButtonWritesTheGalleryWithTheHeading()
{
    QFETCH(QStringList, outputs);
    QFETCH(int, cells);
    for (const QString &name : outputs)
        TestPictures::writeJpeg(path(name), QSize(30, 30));
    const auto dialog = shownDialog();
    ConversionSettings names;
    names[Kind::Square].name = "kachel";
    dialog->setOutputNames(names);
    QLineEdit *caption = field(*dialog, "caption");
    caption->clear();
    QTest::keyClicks(caption, "<b>Fest & Spiel</b>");
    click(*dialog, "htmlButton");
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFileInfo::exists(path("m_index.php")));
    // Without pictures there is one message, no index.html and no note of success.
    if (cells < 0) {
        QCOMPARE(m_prompt.messages().size(), 1);
        QVERIFY2(m_prompt.messages()[0].contains("keine Bilder für eine Galerie"),
                 qPrintable(m_prompt.messages()[0]));
        QVERIFY(!QFileInfo::exists(path("index.html")));
        QCOMPARE(writtenNote(*dialog), QString());
        return;
    }
    QVERIFY(m_prompt.messages().isEmpty());
    const QByteArray page = TestFiles::read(path("index.html"));
    // The heading is shown as typed: its markup is escaped, so <b> becomes &lt;b&gt; and is not
    // read as a tag.
    QVERIFY2(page.contains("<h1 class=\"pw-heading\">&lt;b&gt;Fest &amp; Spiel&lt;/b&gt;</h1>"),
             page.constData());
    QCOMPARE(page.count("<li class=\"pw-cell\""), cells);
    QVERIFY(page.contains("src=\"kachel1.jpg\""));
    QCOMPARE(writtenNote(*dialog),
             QString::fromUtf8("Die HTML-Galerie wurde nach „%1“ geschrieben.")
                     .arg(path("index.html")));
}

// The font of the program's other dialogs; and opened over the conversion dialog, which is about
// as big, it hides that one whole instead of leaving a strip of it (its status bar) showing.
void TestPhpDialog::looksLikeTheOtherDialogsAndCoversItsOpener()
{
    ModelessDialog opener;
    opener.setGeometry(60, 50, 736, 478);
    opener.show();
    // Position and frame size can be relied on only once the window system has shown the window,
    // so both windows are waited for before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    PhpDialog dialog(m_dir.path() + '/', "fotos.zip", "orgpic", &m_prompt, &opener);
    QCOMPARE(dialog.font(), opener.font());
    QCOMPARE(field(dialog, "caption")->font(), opener.font());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Centres are rounded to whole pixels. The opener spans x from 60 to 795, and 855 / 2 gives
    // 427, so windows of odd and even size may miss each other by one.
    const QPoint off = dialog.geometry().center() - opener.geometry().center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
             qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));
    QVERIFY2(dialog.frameGeometry().contains(opener.frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4")
                                .arg(dialog.x())
                                .arg(dialog.y())
                                .arg(dialog.width())
                                .arg(dialog.height())));
}

void TestPhpDialog::openerChecksTheFolderBeforeTheDialog()
{
    // Whatever modal dialog opens is closed again, so no test can hang on it.
    QString seenFolder;
    QString seenPage;
    // openForTarget() returns only after the dialog is closed, so this runs from the timer inside
    // the dialog's event loop. The cast gives null while no PhpDialog is open. The fields are read
    // before reject() ends the dialog.
    const auto closeModal = [&] {
        if (auto *dialog = qobject_cast<PhpDialog *>(QApplication::activeModalWidget())) {
            seenFolder = field(*dialog, "folderDisplay")->text();
            seenPage = pageOf(*dialog);
            dialog->reject();
        }
    };
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, closeModal);
    guard.start(10);

    // Without a target there is a message and no dialog, which is why seenFolder stays empty.
    PhpDialog::openForTarget("", "fotos.zip", "orgpic", &m_prompt, nullptr);
    QCOMPARE(m_prompt.messages(), QStringList {"Kein Zielverzeichnis angegeben."});
    QVERIFY(seenFolder.isEmpty());

    m_prompt.clear();
    PhpDialog::openForTarget(path("neu"), "fotos.zip", "orgpic", &m_prompt, nullptr);
    QVERIFY(m_prompt.messages().isEmpty());
    QVERIFY(QFileInfo(path("neu")).isDir());
    QCOMPARE(seenFolder, path("neu/"));
    QCOMPARE(seenPage, PhpPage::fillTemplate(kDefaultCaption, "", 0));

    // Folder "a" is missing and only the last level is made, so making "a/b" fails. The dialog
    // opens all the same, on the folder as asked for.
    PhpDialog::openForTarget(path("a/b"), "fotos.zip", "orgpic", &m_prompt, nullptr);
    QCOMPARE(m_prompt.messages(),
             QStringList {"Verzeichnis: " + path("a/b") + " kann nicht angelegt werden."});
    QCOMPARE(seenFolder, path("a/b/"));
}

QTEST_MAIN(TestPhpDialog)
#include "tst_phpdialog.moc"
