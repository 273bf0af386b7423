/*
 * Follows the settings of a conversion from the stored file to the plan that a run takes. Loading
 * accepts what it finds and falls back on defaults, set() and setAll() refuse a value that cannot
 * be read, and validate() looks at the settings together, for instance for two kinds that write
 * the same file. ConversionPlan::check ends that path with the same verdict as validate(). Most
 * tests are tables whose expected message is compared word for word, where an empty one means that
 * the values are accepted.
 */
#include "TestFiles.h"
#include "convert/ConversionPlan.h"
#include "convert/ConversionSettings.h"
#include "files/NumberText.h"
#include "files/SettingsFile.h"

#include <QTemporaryDir>
#include <QTest>

// The settings of the run: read with defaults, set by key, checked as the dialog checks.
class TestConversionSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFileGivesTheDefaults();
    void savesAndLoadsEveryKey();
    void writesTheKeysOfTheWindowsProgram();
    void rawPairsChoiceIsReadWrittenAndSet_data();
    void rawPairsChoiceIsReadWrittenAndSet();
    void flagKeysAreReadWrittenAndSet_data();
    void flagKeysAreReadWrittenAndSet();
    void storedNumberThatCannotBeReadIsNamed();
    void setAndValidate_data();
    void setAndValidate();
    void refusesNamesAndSizesThatCannotWork_data();
    void refusesNamesAndSizesThatCannotWork();
    void planIsMadeOnlyFromValidSettings_data();
    void planIsMadeOnlyFromValidSettings();

private:
    // One folder for all tests of the class, removed with the test object. Tests that write a file
    // therefore give it a name of their own, from a fixed word, the key or the tag of the row.
    QTemporaryDir m_dir;
};

void TestConversionSettings::emptyFileGivesTheDefaults()
{
    // There is no such file in the folder. Loading it is no error and gives the same as a file
    // without any keys.
    const ConversionSettings s = ConversionSettings::load(SettingsFile(m_dir.filePath("none.ini")));
    QVERIFY(s[Kind::Original].enabled && s[Kind::Big].enabled && s[Kind::Medium].enabled
            && s[Kind::Small].enabled && s[Kind::Square].enabled && s[Kind::Archive].enabled);
    QCOMPARE(QStringList({s[Kind::Original].name, s[Kind::Big].name, s[Kind::Medium].name,
                          s[Kind::Small].name, s[Kind::Square].name, s[Kind::Archive].name}),
             QStringList({"orgpic", "big", "pic", "tn", "quad", "fotos.zip"}));
    // Big comes with width, height, quality and percent, the other kinds with width, height and
    // quality. So 3000, 1500, 50, 60 is a box of 3000 x 1500 at quality 50 and 60 percent, and
    // 160, 90, 80 is the small one.
    QCOMPARE(QList<quint32>({s[Kind::Big].number(KindNumber::Width),
                             s[Kind::Big].number(KindNumber::Height),
                             s[Kind::Big].number(KindNumber::Quality),
                             s[Kind::Big].number(KindNumber::Percent),
                             s[Kind::Medium].number(KindNumber::Width),
                             s[Kind::Medium].number(KindNumber::Height),
                             s[Kind::Medium].number(KindNumber::Quality),
                             s[Kind::Small].number(KindNumber::Width),
                             s[Kind::Small].number(KindNumber::Height),
                             s[Kind::Small].number(KindNumber::Quality),
                             s[Kind::Square].number(KindNumber::Width),
                             s[Kind::Square].number(KindNumber::Height),
                             s[Kind::Square].number(KindNumber::Quality)}),
             QList<quint32>({3000, 1500, 50, 60, 1500, 480, 90, 160, 90, 80, 100, 100, 85}));
    QCOMPARE(s.m_zipProgram, "/usr/bin/7z");
    // The target folder is the one value without a useful default: it stays empty until the file
    // or the user gives one.
    QCOMPARE(s.m_targetFolder, QString());
}

void TestConversionSettings::savesAndLoadsEveryKey()
{
    const QString path = m_dir.filePath("saved.ini");
    // Both values are out of the usual: a box is stored as 0 or 1, and a quality of 150 is more
    // than validate() lets through for this kind.
    TestFiles::write(path, "[KONVERTDLG]\r\nCHECK_GROSS=5\r\nKLEIN_QUALITAET=150\r\n");
    SettingsFile settingsFile(path);
    ConversionSettings s = ConversionSettings::load(settingsFile);
    QVERIFY(!s[Kind::Big].enabled); // a stored 5 shows unticked
    QCOMPARE(s[Kind::Small].number(KindNumber::Quality), 150u); // loading checks nothing
    s.m_targetFolder = "/srv/web";
    // A blank and a percent sign must come back from the file as they were.
    s[Kind::Square].name = "q 50%";
    s.save(settingsFile);
    // Saving writes what was understood and not what was read: the 5 has become a plain 0. The
    // fallback of -1 keeps a missing key apart from a stored 0.
    QCOMPARE(settingsFile.readInt("KONVERTDLG", "CHECK_GROSS", -1), 0);
    const ConversionSettings again = ConversionSettings::load(settingsFile);
    QCOMPARE(again.m_targetFolder, "/srv/web");
    QCOMPARE(again[Kind::Square].name, "q 50%");
    // The 150 goes through loading and saving unchanged, so a bad number is still there to be
    // reported and is not quietly replaced.
    QCOMPARE(again[Kind::Small].number(KindNumber::Quality), 150u);
    // The 27 keys shared with the Windows program and 5 of our own. A new key changes this number
    // and the list of our own keys in the next test.
    QCOMPARE(ConversionSettings::keys().size(), 32);
}

void TestConversionSettings::writesTheKeysOfTheWindowsProgram()
{
    // Made from the kind table; a file written by either program reads in the other. Our own
    // keys come last, where the Windows program never looks.
    QCOMPARE(ConversionSettings::keys().mid(0, 27),
             QStringList({"CHECK_KLEIN",    "CHECK_MITTEL",     "CHECK_ORG",       "CHECK_GROSS",
                          "CHECK_QUAD",     "CHECK_ZIP",        "KLEIN_NAME",      "MITTEL_NAME",
                          "ORG_NAME",       "GROSS_NAME",       "QUAD_NAME",       "ZIP_NAME",
                          "KLEIN_BREITE",   "KLEIN_HOEHE",      "KLEIN_QUALITAET", "MITTEL_BREITE",
                          "MITTEL_HOEHE",   "MITTEL_QUALITAET", "GROSS_PROZENT",   "GROSS_BREITE",
                          "GROSS_HOEHE",    "GROSS_QUALITAET",  "QUAD_BREITE",     "QUAD_HOEHE",
                          "QUAD_QUALITAET", "ZIP_PROG",         "ERG_VERZ"}));
    // Takes everything from the 28th key on, so a key added at the end without an entry here makes
    // the test fail.
    QCOMPARE(ConversionSettings::keys().mid(27),
             QStringList({"PROGRESSIV", "QUAD_MOTIV", "URHEBER", "HTML_GALERIE", "RAW_PAARE"}));
}

void TestConversionSettings::rawPairsChoiceIsReadWrittenAndSet_data()
{
    // The three columns follow one value through the test: the line in the file, the choice it is
    // loaded as, and the word that saving writes.
    QTest::addColumn<QByteArray>("stored"); // the line in the file, or none
    QTest::addColumn<int>("loaded"); // RawPairs
    QTest::addColumn<QString>("written");
    QTest::newRow("no key") << QByteArray() << int(RawPairs::Jpeg) << "JPEG";
    QTest::newRow("JPEG") << QByteArray("RAW_PAARE=JPEG") << int(RawPairs::Jpeg) << "JPEG";
    QTest::newRow("RAW") << QByteArray("RAW_PAARE=RAW") << int(RawPairs::Raw) << "RAW";
    QTest::newRow("BEIDE") << QByteArray("RAW_PAARE=BEIDE") << int(RawPairs::Both) << "BEIDE";
    // Lower case is understood, but saving turns it into capitals.
    QTest::newRow("any case") << QByteArray("RAW_PAARE=beide") << int(RawPairs::Both) << "BEIDE";
    QTest::newRow("unknown value") << QByteArray("RAW_PAARE=NEF") << int(RawPairs::Jpeg) << "JPEG";
    // The file stores the choice as a word. A number is not taken as an index into the choices and
    // falls back to JPEG like any unknown word.
    QTest::newRow("number") << QByteArray("RAW_PAARE=1") << int(RawPairs::Jpeg) << "JPEG";
}

// A stored value reads as what it names, any other as the default; it is written back in
// capitals. --set takes the three values and refuses every other, naming the field.
void TestConversionSettings::rawPairsChoiceIsReadWrittenAndSet()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, loaded);
    QFETCH(QString, written);
    // The tag of the row gives each row its own file, so that no row reads what another has saved.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".ini");
    TestFiles::write(path, "[KONVERTDLG]\r\n" + stored + "\r\n");
    SettingsFile settingsFile(path);
    ConversionSettings s = ConversionSettings::load(settingsFile);
    QCOMPARE(int(s.rawPairs), loaded);
    s.save(settingsFile);
    QCOMPARE(settingsFile.readString("KONVERTDLG", "RAW_PAARE"), written);

    // setAll takes texts of the form KEY=VALUE, and neither the key nor the value depends on upper
    // or lower case.
    QVERIFY(s.setAll({"raw_paare=Raw"}));
    QCOMPARE(s.rawPairs, RawPairs::Raw);
    // The same kind of unknown value that loading replaces by the default is refused here, where
    // someone has just typed it and can be told.
    const Outcome<void> refused = s.setAll({"RAW_PAARE=ORF"});
    QVERIFY(!refused);
    QCOMPARE(refused.reason(),
             QStringLiteral("Bei RAW+JPEG verwenden (RAW_PAARE): \"ORF\" ist "
                            "weder JPEG noch RAW noch BEIDE."));
    QVERIFY(!s.setAll({"RAW_PAARE"})); // no value at all
}

// The field is the label that a refused value is reported under, with the key in brackets behind
// it.
void TestConversionSettings::flagKeysAreReadWrittenAndSet_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field"); // how a refused value names the field
    QTest::newRow("PROGRESSIV") << "PROGRESSIV"
                                << "Progressive JPEGs (PROGRESSIV)";
    QTest::newRow("QUAD_MOTIV") << "QUAD_MOTIV"
                                << "Quadratische Bilder, Motiv statt Mitte (QUAD_MOTIV)";
    QTest::newRow("URHEBER") << "URHEBER"
                             << "Urheberangaben (URHEBER)";
    QTest::newRow("HTML_GALERIE") << "HTML_GALERIE"
                                  << "HTML-Galerie (HTML_GALERIE)";
}

// Each flag is off without its key, read from the file, set by --set and written back.
void TestConversionSettings::flagKeysAreReadWrittenAndSet()
{
    QFETCH(QString, key);
    QFETCH(QString, field);
    const QString path = m_dir.filePath(key + ".ini");
    SettingsFile settingsFile(path);
    // The file does not exist yet, so this loads the defaults and writes them all out. The key
    // must then be there with 0, since a missing one would read as -1.
    ConversionSettings::load(settingsFile).save(settingsFile);
    QCOMPARE(settingsFile.readInt("KONVERTDLG", key, -1), 0); // off without the key
    // The file is replaced while settingsFile already stands for it. The next load must see the
    // new content and not what was saved a moment ago.
    TestFiles::write(path, "[KONVERTDLG]\r\n" + key.toUtf8() + "=1\r\n");
    ConversionSettings s = ConversionSettings::load(settingsFile);
    s.save(settingsFile);
    QCOMPARE(settingsFile.readInt("KONVERTDLG", key, -1), 1);
    QVERIFY(s.set(key, "0"));
    s.save(settingsFile);
    QCOMPARE(settingsFile.readInt("KONVERTDLG", key, -1), 0);
    // A flag is a number like the others, 0 or 1, and a word such as "ja" is refused.
    const Outcome<void> refused = s.set(key, "ja");
    QVERIFY(!refused);
    QCOMPARE(refused.reason(), field + ": " + notANumberText());
    // The key is found in lower case too, and saving still writes it under its proper name.
    QVERIFY(s.set(key.toLower(), "1"));
    s.save(settingsFile);
    QCOMPARE(settingsFile.readInt("KONVERTDLG", key, -1), 1);
}

void TestConversionSettings::storedNumberThatCannotBeReadIsNamed()
{
    const QString path = m_dir.filePath("odd.ini");
    // Four ways for a number to be odd: too large for 32 bits, a word, nothing at all, and a word
    // for a box. Cut down to 32 bits, 99999999999 would become 1215752191, a size that looks real.
    TestFiles::write(path,
                     "[KONVERTDLG]\r\nQUAD_BREITE=99999999999\r\nKLEIN_HOEHE=hoch\r\n"
                     "MITTEL_BREITE=\r\nCHECK_ORG=ja\r\n");
    // Loading itself reports nothing. A number it cannot read becomes 0, which is no valid size,
    // and the box with a word in it becomes unticked.
    const ConversionSettings s = ConversionSettings::load(SettingsFile(path));
    // checkStored looks at the raw texts again, because after loading the reason for a 0 is gone.
    // It names KLEIN_HOEHE although QUAD_BREITE stands first in the file. CHECK_ORG comes even
    // earlier among the keys, but the word in it counts as unticked and not as a problem.
    const QString problem
            = ConversionSettings::checkStored(SettingsFile(path).read().valueOr({}), path).reason();
    QCOMPARE(s[Kind::Square].number(KindNumber::Width), 0u); // not wrapped to a random size
    QCOMPARE(s[Kind::Small].number(KindNumber::Height), 0u);
    QCOMPARE(s[Kind::Medium].number(KindNumber::Width), 1500u); // empty: the default
    QVERIFY(!s[Kind::Original].enabled);
    // The first problem in the order of the keys.
    QCOMPARE(problem,
             path + ": Kleine Bilder, Höhe (KLEIN_HOEHE): Geben Sie eine positive ganze Zahl ein.");
}

void TestConversionSettings::setAndValidate_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Every message names the field and its key, as the dialog's do.
    const QString range = ": Geben Sie eine ganze Zahl zwischen 0 und 100 ein.";
    const QString number = ": Geben Sie eine positive ganze Zahl ein.";
    QTest::newRow("percent 50") << "GROSS_PROZENT"
                                << "50"
                                << "";
    // 100 is still a percentage and 101 is the first value past the end, for the percent field as
    // for the qualities below.
    QTest::newRow("percent 101") << "GROSS_PROZENT"
                                 << "101"
                                 << "Große Bilder, Prozent (GROSS_PROZENT)" + range;
    QTest::newRow("quad quality 101") << "QUAD_QUALITAET"
                                      << "101"
                                      << "Quadratische Bilder, Qualität (QUAD_QUALITAET)" + range;
    // The key is given in lower case on purpose, and 100 is the upper end that still belongs to
    // the range.
    QTest::newRow("mittel quality 100") << "mittel_qualitaet"
                                        << "100"
                                        << "";
    QTest::newRow("klein quality 101") << "KLEIN_QUALITAET"
                                       << "101"
                                       << "Kleine Bilder, Qualität (KLEIN_QUALITAET)" + range;
    // The big pictures differ from KLEIN and QUAD here: their quality is not held to 100, so 150
    // is accepted.
    QTest::newRow("gross quality 150") << "GROSS_QUALITAET"
                                       << "150"
                                       << "";
    // The number is read from the start of the text. The blank before it and the text after it are
    // ignored, which makes it 12.
    QTest::newRow("trailing text") << "KLEIN_BREITE"
                                   << " 12 px"
                                   << "";
    QTest::newRow("empty") << "KLEIN_BREITE"
                           << ""
                           << "Kleine Bilder, Breite (KLEIN_BREITE)" + number;
    // A minus is refused as such and does not turn into a huge number without a sign.
    QTest::newRow("minus") << "KLEIN_BREITE"
                           << "-5"
                           << "Kleine Bilder, Breite (KLEIN_BREITE)" + number;
    // 4294967296 is 2 to the power of 32, the first number that no longer fits. One less, in the
    // next row, is the largest that is taken.
    QTest::newRow("beyond 32 bits") << "MITTEL_HOEHE"
                                    << "4294967296"
                                    << "Mittelgroße Bilder, Höhe (MITTEL_HOEHE)" + number;
    QTest::newRow("largest") << "MITTEL_HOEHE"
                             << "4294967295"
                             << "";
    QTest::newRow("letters") << "CHECK_ZIP"
                             << "nein"
                             << "Zip Datei, Auswahl (CHECK_ZIP)" + number;
    // An unknown key has no field to name, so the message gives the key and its section.
    QTest::newRow("unknown key") << "KLEIN_TIEFE"
                                 << "5"
                                 << "Unbekannter Schlüssel \"KLEIN_TIEFE\" im Abschnitt "
                                    "\"KONVERTDLG\".";
    QTest::newRow("name with percent") << "ORG_NAME"
                                       << "50%"
                                       << "";
    QTest::newRow("name with slash")
            << "MITTEL_NAME"
            << "a/b"
            << "Mittelgroße Bilder, Name (MITTEL_NAME): Der Name \"a/b\" ist kein Dateiname im "
               "Zielverzeichnis: er darf weder \"/\" enthalten noch \"..\" sein.";
}

void TestConversionSettings::setAndValidate()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    ConversionSettings settings;
    // Either step may refuse. validate() is only asked when set() has taken the value, so the
    // message is that of the first refusal.
    Outcome<void> checked = settings.set(key, value);
    if (checked)
        checked = settings.validate();
    const bool ok = checked.ok();
    const QString got = checked.reason();
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(got, message);
    // Of the rows with this key only " 12 px" is accepted, so it is the one that gets here with
    // its 12.
    if (key == "KLEIN_BREITE" && ok)
        QCOMPARE(settings[Kind::Small].number(KindNumber::Width), 12u);
}

// Settings that pass every field's own check but cannot make a gallery: kinds that would
// write the same file, names that name no file, boxes of no pixels, an archive that would
// pack itself. Each is refused naming what is wrong; the same value on a kind that is off
// does not matter.
void TestConversionSettings::refusesNamesAndSizesThatCannotWork_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("message"); // empty: accepted
    // The places are filled with the two kinds and the first file name on which they would meet.
    const QString same = "%1 und %2 schreiben dieselbe Datei \"%3\": geben Sie ihnen Namen, "
                         "die sich nicht überschneiden.";
    QTest::newRow("same name") << QStringList {"MITTEL_NAME=tn"}
                               << same.arg("Mittelgroße Bilder", "Kleine Bilder", "tn0.jpg");
    // A kind that is off writes nothing, so the shared name does no harm.
    QTest::newRow("same name, one off") << QStringList {"MITTEL_NAME=tn", "CHECK_KLEIN=0"} << "";
    // Picture 10 of the big ones and picture 0 of the small ones would both be big10.jpg: "big"
    // and "10" read the same as "big1" and "0".
    QTest::newRow("name and name with digits")
            << QStringList {"KLEIN_NAME=big1"}
            << same.arg("Große Bilder", "Kleine Bilder", "big10.jpg");
    // Here the small ones start with big00.jpg. The big ones never write that, because their
    // numbers have no leading zero.
    QTest::newRow("digits with a leading zero") << QStringList {"KLEIN_NAME=big0"} << "";
    // What follows "big" must be all digits for the names to meet, and "ger0" is not.
    QTest::newRow("name and name with letters") << QStringList {"KLEIN_NAME=bigger"} << "";
    // The settings do not know how many pictures there will be, so any number behind the stem
    // counts, also in a run of two pictures.
    QTest::newRow("archive named as an output")
            << QStringList {"ZIP_NAME=quad7.jpg"}
            << same.arg("Quadratische Bilder", "Zip Datei", "quad7.jpg");
    // The beginning is enough: "orgpics.zip" starts with "orgpic" although no copy could ever have
    // that name.
    QTest::newRow("archive caught by the copies' pattern")
            << QStringList {"ZIP_NAME=orgpics.zip"}
            << "Zip Datei, Name (ZIP_NAME): Das Archiv \"orgpics.zip\" würde sich selbst packen: "
               "sein Name beginnt mit dem Namen der Originalbilder \"orgpic\".";
    // A run into the folder takes files under our temporary prefix for what a killed run left
    // and deletes them.
    const QString ours = "%1: Der Name \"%2\" taugt nicht: Namen, die mit \".pixwand-tmp-\" "
                         "beginnen, gehören den Zwischendateien des Programms, die der nächste "
                         "Lauf löscht.";
    QTest::newRow("archive named as our temporary file")
            << QStringList {"ZIP_NAME=.pixwand-tmp-x.zip"}
            << ours.arg("Zip Datei, Name (ZIP_NAME)", ".pixwand-tmp-x.zip");
    QTest::newRow("stem named as our temporary file")
            << QStringList {"KLEIN_NAME=.pixwand-tmp-"}
            << ours.arg("Kleine Bilder, Name (KLEIN_NAME)", ".pixwand-tmp-");
    // The prefix ends in a hyphen. This stem gives .pixwand-tmp0.jpg, which lacks it and is left
    // alone.
    QTest::newRow("stem almost our prefix") << QStringList {"ORG_NAME=.pixwand-tmp"} << "";
    // Only ORG is switched off, yet the bad name of the archive passes too, because ZIP goes off
    // together with ORG.
    QTest::newRow("our prefix, kind off")
            << QStringList {"CHECK_ORG=0", "ORG_NAME=.pixwand-tmp-x", "ZIP_NAME=.pixwand-tmp-y"}
            << "";
    const QString unfit = "%1: Der Name \"%2\" taugt nicht: er darf nicht leer oder \".\" sein und "
                          "kein \"*\" oder \"?\" enthalten.";
    QTest::newRow("empty") << QStringList {"ORG_NAME="}
                           << unfit.arg("Original Bilder, Name (ORG_NAME)", "");
    QTest::newRow("dot") << QStringList {"QUAD_NAME=."}
                         << unfit.arg("Quadratische Bilder, Name (QUAD_NAME)", ".");
    QTest::newRow("star") << QStringList {"ORG_NAME=*"}
                          << unfit.arg("Original Bilder, Name (ORG_NAME)", "*");
    // With the kind switched on, the question mark would be refused like the star in the row
    // before.
    QTest::newRow("question mark, kind off")
            << QStringList {"CHECK_KLEIN=0", "KLEIN_NAME=t?"} << "";
    // Each k is one byte, so 241 of them are just the limit that the message names, and the next
    // row goes one over it.
    QTest::newRow("longest name") << QStringList {"KLEIN_NAME=" + QString(241, u'k')} << "";
    QTest::newRow("name too long")
            << QStringList {"KLEIN_NAME=" + QString(242, u'k')}
            << "Kleine Bilder, Name (KLEIN_NAME): Der Name ist zu lang für einen Dateinamen "
               "(höchstens 241 Bytes).";
    // A control character would split the name in 7-Zip's list and in every message: refused
    // for every kind, also one that is off.
    const QString control = "%1, Name (%2): Der Name darf kein Steuerzeichen (Zeilenumbruch, "
                            "Tabulator) enthalten.";
    QTest::newRow("line break in ORG")
            << QStringList {"ORG_NAME=org\npic"} << control.arg("Original Bilder", "ORG_NAME");
    QTest::newRow("tab in ZIP") << QStringList {"ZIP_NAME=fo\ttos.zip"}
                                << control.arg("Zip Datei", "ZIP_NAME");
    // The NUL is added as a QChar, since a plain text literal would end there. A QString can hold
    // it in its middle or at its end like any other character.
    QTest::newRow("NUL in MITTEL") << QStringList {"MITTEL_NAME=pic" + QString(QChar(0))}
                                   << control.arg("Mittelgroße Bilder", "MITTEL_NAME");
    QTest::newRow("line break, kind off") << QStringList {"CHECK_QUAD=0", "QUAD_NAME=q\r"}
                                          << control.arg("Quadratische Bilder", "QUAD_NAME");
    // Zero is a number that can be read, so set() takes it. That no picture fits into it is found
    // only by validate().
    QTest::newRow("zero width") << QStringList {"KLEIN_BREITE=0"}
                                << "Kleine Bilder, Breite (KLEIN_BREITE): Geben Sie eine ganze "
                                   "Zahl zwischen 1 und 4294967295 ein.";
    QTest::newRow("zero height, kind off") << QStringList {"QUAD_HOEHE=0", "CHECK_QUAD=0"} << "";
    // With a percentage the big pictures are scaled by it and their box is not used, so a width of
    // 0 does not matter.
    QTest::newRow("zero box, scaled by percent") << QStringList {"GROSS_BREITE=0"} << "";
    // A percentage of 0 turns scaling by percent off. Now the box counts, and its width is
    // refused.
    QTest::newRow("zero box, no percent")
            << QStringList {"GROSS_BREITE=0", "GROSS_PROZENT=0"}
            << "Große Bilder, Breite (GROSS_BREITE): Geben Sie eine ganze Zahl zwischen 1 und "
               "4294967295 ein.";
}

void TestConversionSettings::refusesNamesAndSizesThatCannotWork()
{
    QFETCH(QStringList, sets);
    QFETCH(QString, message);
    ConversionSettings settings;
    for (const QString &set : sets) {
        // The text is split at the first equals sign. With nothing behind it, as in "ORG_NAME=",
        // the value is empty.
        const qsizetype eq = set.indexOf(u'=');
        const Outcome<void> taken = settings.set(set.left(eq), set.mid(eq + 1));
        // Each value must be accepted on its own, otherwise the row would not test the check of
        // the whole. The values are set one after the other with no check between them, so their
        // order does not matter.
        QVERIFY2(taken, qPrintable(taken.reason()));
    }
    const Outcome<void> valid = settings.validate();
    const QString got = valid.reason();
    QCOMPARE(valid.ok(), message.isEmpty());
    QCOMPARE(got, message);
}

// A run takes a plan, and only checked settings make one: the plan holds the settings as
// given, with ZIP unticked when ORG is off, and a refusal says what validate says.
void TestConversionSettings::planIsMadeOnlyFromValidSettings_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<bool>("zipInPlan");
    QTest::addColumn<QString>("message"); // empty: a plan is made
    QTest::newRow("defaults") << QStringList() << true << "";
    QTest::newRow("ORG off unticks ZIP") << QStringList {"CHECK_ORG=0"} << false << "";
    QTest::newRow("ZIP off") << QStringList {"CHECK_ZIP=0"} << false << "";
    // No plan is made here, so the false in the middle is never looked at.
    QTest::newRow("name with slash")
            << QStringList {"MITTEL_NAME=a/b"} << false
            << "Mittelgroße Bilder, Name (MITTEL_NAME): Der Name \"a/b\" ist kein Dateiname im "
               "Zielverzeichnis: er darf weder \"/\" enthalten noch \"..\" sein.";
}

void TestConversionSettings::planIsMadeOnlyFromValidSettings()
{
    QFETCH(QStringList, sets);
    QFETCH(bool, zipInPlan);
    QFETCH(QString, message);
    ConversionSettings settings;
    settings.m_targetFolder = "/srv/web";
    // Everything behind the first equals sign is the value. A refused set is not looked at here,
    // because the rows are judged by the message of the plan.
    for (const QString &set : sets)
        (void)settings.set(set.section('=', 0, 0), set.section('=', 1));
    const Outcome<ConversionPlan> plan = ConversionPlan::check(settings);
    QCOMPARE(plan.reason(), message);
    // The plan has no rules or words of its own: whoever asks validate() first hears the same
    // reason. When a plan is made, both texts are empty.
    QCOMPARE(plan.reason(), settings.validate().reason());
    // There are no settings to look at in a plan that was refused.
    if (!plan)
        return;
    QCOMPARE(plan->settings()[Kind::Archive].enabled, zipInPlan);
    // The plan unticks the ZIP box itself. On the settings as given, isKindEnabled has to take ORG
    // into account to reach the same answer, so callers may ask either of them.
    QCOMPARE(plan->settings().isKindEnabled(Kind::Archive), settings.isKindEnabled(Kind::Archive));
    QCOMPARE(plan->settings().m_targetFolder, QString("/srv/web"));
    QCOMPARE(plan->settings()[Kind::Small].number(KindNumber::Quality),
             settings[Kind::Small].number(KindNumber::Quality));
}

// Reading, checking and writing settings needs no window system, so the core application is
// enough. As the class stands in a source file, its moc output is included below.
QTEST_GUILESS_MAIN(TestConversionSettings)
#include "tst_conversionsettings.moc"
