/*
 * Feeds one table of bad settings values to two front ends and expects the same German refusal
 * from both. For each row a value is typed into the matching field of a real dialog and Start is
 * clicked, then the same key and value go to the program's `convert` mode as a child process. Both
 * work on one picture in a temporary folder that is made anew for each row, and both name the same
 * target folder, which must still be missing at the end.
 */
#include "ConversionTestKit.h"
#include "ScriptedPrompt.h"
#include "convert/ConversionDialog.h"
#include "convert/KindRow.h"
#include "files/SettingsFile.h"
#include "framework/BrowseEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace ConversionTestKit;

namespace {

// Both endings begin with the colon, so a row puts only the field's label and key in front.
const QString kNoNumber = QStringLiteral(": Geben Sie eine positive ganze Zahl ein.");
const QString kOutOfRange = QStringLiteral(": Geben Sie eine ganze Zahl zwischen 0 und 100 ein.");

// The field of the dialog that a settings key stands for.
QLineEdit *fieldOf(ConversionDialog *dlg, const QString &key)
{
    // Builds each candidate key from the kind's stem and compares it whole: "MITTEL_NAME" is found
    // as "MITTEL" plus "_NAME". Keys outside this scheme give nullptr, which the caller
    // dereferences unchecked, so a new row needs a key found here.
    for (const Kind kind : kAllKinds) {
        KindRow *row = dlg->row(kind);
        if (key == kindStem(kind) + "_NAME")
            return row->nameEdit();
        for (int n = 0; n < kKindNumberCount; ++n) {
            if (key == kindStem(kind) + kindNumberSuffix(KindNumber(n)))
                return row->numberEdit(KindNumber(n));
        }
    }
    return nullptr;
}

} // namespace

// A value is refused by the dialog and by the `convert` mode with the same words, since both
// start through the same checks: one table drives both front ends.
class TestSameRefusals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void refusedAlikeByDialogAndCommandLine_data();
    void refusedAlikeByDialogAndCommandLine();

private:
    QString refusalOfDialog(const QString &key, const QString &value);
    QString refusalOfCommandLine(const QString &key, const QString &value, int *exitCode);

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each data row, so no row sees files left by the one before.
void TestSameRefusals::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    makePicture(m_dir->filePath("pics/p0.jpg"), QSize(64, 48));
    TestFiles::write(m_dir->filePath("none.ini"), ""); // no settings: the defaults
}

void TestSameRefusals::refusedAlikeByDialogAndCommandLine_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // 4294967296 is 2^32, one more than an unsigned 32-bit number holds; cut to 32 bits it would
    // be 0.
    QTest::newRow("beyond 32 bits") << "GROSS_BREITE"
                                    << "4294967296"
                                    << "Große Bilder, Breite (GROSS_BREITE)" + kNoNumber;
    QTest::newRow("letters") << "QUAD_BREITE"
                             << "breit"
                             << "Quadratische Bilder, Breite (QUAD_BREITE)" + kNoNumber;
    QTest::newRow("minus") << "MITTEL_HOEHE"
                           << "-3"
                           << "Mittelgroße Bilder, Höhe (MITTEL_HOEHE)" + kNoNumber;
    QTest::newRow("empty") << "KLEIN_BREITE"
                           << ""
                           << "Kleine Bilder, Breite (KLEIN_BREITE)" + kNoNumber;
    // 101 is the first whole number above the range. It is a valid positive number, so the refusal
    // names the limits instead of asking for a number.
    QTest::newRow("quality") << "KLEIN_QUALITAET"
                             << "101"
                             << "Kleine Bilder, Qualität (KLEIN_QUALITAET)" + kOutOfRange;
    QTest::newRow("percent") << "GROSS_PROZENT"
                             << "250"
                             << "Große Bilder, Prozent (GROSS_PROZENT)" + kOutOfRange;
    QTest::newRow("name leaving the folder")
            << "MITTEL_NAME"
            << "../pic"
            << "Mittelgroße Bilder, Name (MITTEL_NAME): Der Name \"../pic\" ist kein Dateiname "
               "im Zielverzeichnis: er darf weder \"/\" enthalten noch \"..\" sein.";
    // Holds no "/", unlike the row before, so it exercises the other half of the rule: the name
    // ".." itself.
    QTest::newRow("archive named as a folder")
            << "ZIP_NAME"
            << ".."
            << "Zip Datei, Name (ZIP_NAME): Der Name \"..\" ist kein Dateiname im "
               "Zielverzeichnis: er darf weder \"/\" enthalten noch \"..\" sein.";
}

void TestSameRefusals::refusedAlikeByDialogAndCommandLine()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // QCOMPARE leaves the function on a mismatch, so the command line is tried only once the
    // dialog has given the expected words.
    QCOMPARE(refusalOfDialog(key, value), message);
    int exitCode = -1;
    QCOMPARE(refusalOfCommandLine(key, value, &exitCode), message);
    QCOMPARE(exitCode, 2);
    // Checked after both attempts, since either front end could have made the folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("web")));
}

// "Start" with the value typed into its field: the one message shown, nothing started.
QString TestSameRefusals::refusalOfDialog(const QString &key, const QString &value)
{
    SettingsFile settingsFile(m_dir->filePath("dialog.ini"));
    ScriptedPrompt prompt;
    PictureList pictures;
    load(pictures, {m_dir->filePath("pics/p0.jpg")});
    QWidget main;
    auto *dlg = new ConversionDialog(settingsFile, &prompt);
    dlg->setOpener(&main, m_dir->filePath("pics"), &pictures);
    if (!dlg->createWindow())
        return "not created";
    dlg->targetFolderEdit()->setText(m_dir->filePath("web"));
    // setText bypasses any validator on the field, so text that could not be typed still reaches
    // the checks behind Start.
    fieldOf(dlg, key)->setText(value);
    QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
    // A disabled Start button counts as a run under way. It has to be read before the dialog is
    // deleted.
    const bool started = !dlg->startButton()->isEnabled();
    // The dialog was given the address of the picture list, so it goes before the pictures do.
    delete dlg;
    pictures.deleteAll();
    // Anything but exactly one message and no question returns a text that equals no row's
    // message, and the failed comparison then prints what was shown.
    if (started || prompt.messages().size() != 1 || !prompt.questions().isEmpty())
        return "started or asked: " + prompt.messages().join(" | ");
    return prompt.messages().first();
}

// The last line of stderr of `convert --set KEY=VALUE`.
QString TestSameRefusals::refusalOfCommandLine(const QString &key, const QString &value,
                                               int *exitCode)
{
    QProcess process;
    // With the null device as input, a read from stdin ends at once instead of waiting for an
    // answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(TestFiles::pixwandBinary(),
                  {"convert", "--settings", m_dir->filePath("none.ini"), "--set", key + "=" + value,
                   "--existing", "keep", "--target", m_dir->filePath("web"),
                   m_dir->filePath("pics")});
    // On a timeout exitCode keeps the caller's -1, and "hangs" already fails the comparison of
    // messages.
    if (!process.waitForFinished(60000))
        return "hangs";
    *exitCode = process.exitCode();
    // Trimming first removes the final line break; otherwise the last piece of the split would be
    // empty. With no output at all the result is an empty string.
    return QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split('\n').last();
}

QTEST_MAIN(TestSameRefusals)
#include "tst_samerefusals.moc"
