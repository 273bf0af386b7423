#pragma once

#include "convert/Kind.h"

#include <QWidget>

#include <array>

class DataExchange;
class ProgressBar;
class QCheckBox;
class QLabel;
class QLineEdit;
struct ConversionSettings;

// One row of the conversion dialog: the group of a kind with its check box, its name, the
// numbers the kind has (from the kind table), its progress bar and its counter. The dialog
// makes one per kind and places it by the kind's row; the row's parts are the dialog's.
class KindRow : public QWidget
{
    Q_OBJECT

public:
    KindRow(Kind kind, QWidget *dialog);

    Kind kind() const { return m_kind; }
    // Puts a widget of the dialog's own into the row, in dialog units: x as in the dialog,
    // y from the top of the group.
    void addWidget(QWidget *widget, int x, int y, int width, int height);

    // Exchanges the kind's check box, name and numbers with settings, in this order; a number
    // is read through ConversionSettings::setNumber, so its message is the one of --set.
    void exchange(DataExchange &dx, ConversionSettings &settings);

    QCheckBox *checkBox() const { return m_check; }
    QLineEdit *nameEdit() const { return m_name; }
    // Null for a kind without a choice of its own.
    QCheckBox *optionBox() const { return m_option; }
    // Null for a number the kind does not have.
    QLineEdit *numberEdit(KindNumber number) const { return m_numbers[int(number)]; }
    ProgressBar *progress() const { return m_progress; }
    QLabel *counter() const { return m_counter; }

    // A run has set the kind up: the bar gets the range, position 0 and the normal state.
    void startProgress(int minimum, int maximum);
    void showProgress(int position, const QString &label);
    void showFailure(int position);
    void showFinished();
    // The bar stays where the kind stood.
    void showCalledOff();

private:
    void addNumber(KindNumber number);

    Kind m_kind;
    QCheckBox *m_check = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_option = nullptr;
    std::array<QLineEdit *, kKindNumberCount> m_numbers {};
    ProgressBar *m_progress = nullptr;
    QLabel *m_counter = nullptr;
};
