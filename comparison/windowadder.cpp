/*
 * Offers a fixed table of window families with one parameter field, and turns a click on Add, or
 * Enter in the field, into a window specification. The combo box's row number indexes both the
 * family table and the remembered texts, so all three must keep the same order. Changing the
 * family reloads the field from the remembered texts. Submitting builds a text, lets the parser
 * judge it, and then emits either the request or a refusal.
 */
#include "comparison/windowadder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <stdexcept>
#include <string>

namespace {

using fourier::WindowFamily;

struct Family
{
    WindowFamily family;
    const char* title;
    // How the parameter is called and in what unit; empty without one.
    const char* symbol;
    const char* unit;
    // The field's first value: a common choice for the family.
    const char* usual;
};

const std::array kFamilies{
    Family{WindowFamily::Kaiser, "Kaiser", "\u03b2", "", "8.6"},
    Family{WindowFamily::Chebyshev, "Dolph\u2013Chebyshev", "side lobes", " dB", "100"},
    Family{WindowFamily::Tukey, "Tukey", "\u03b1", "", "0.5"},
    Family{WindowFamily::Gaussian, "Gaussian", "\u03b1", "", "3"},
    Family{WindowFamily::Hft70, "HFT70", "", "", ""},
    Family{WindowFamily::Hft90d, "HFT90D", "", "", ""},
    Family{WindowFamily::Hft95, "HFT95", "", "", ""},
};

// The family's name in the text form, from the text form itself.
std::string textName(WindowFamily family)
{
    // The 0 is a placeholder that is cut off together with the colon. Where the text has no colon,
    // find gives npos and substr keeps all of it.
    const std::string text = fourier::windowSpecText({family, TFastFourierWgtWin::fwRectangle, 0});
    return text.substr(0, text.find(':'));
}

} // namespace

WindowAdder::WindowAdder(QWidget* parent)
    : QWidget(parent), m_familyBox(new QComboBox(this)), m_parameterField(new QLineEdit(this)),
      m_addButton(new QPushButton(QStringLiteral("Add"), this))
{
    m_familyBox->setObjectName(QStringLiteral("FamilyBox"));
    m_parameterField->setObjectName(QStringLiteral("ParameterField"));
    m_addButton->setObjectName(QStringLiteral("AddButton"));
    m_familyBox->setAccessibleName(QStringLiteral("Window family"));
    m_parameterField->setAccessibleName(QStringLiteral("Window parameter"));
    for (const Family& f : kFamilies) {
        m_familyBox->addItem(QString::fromUtf8(f.title), int(f.family));
        m_accepted.push_back(QString::fromUtf8(f.usual));
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_familyBox);
    row->addWidget(m_parameterField, 1);
    row->addWidget(m_addButton);
    // Called by hand because the first item became current before the signal was connected; it
    // must follow the loop, since it reads m_accepted.
    familyChanged();
    connect(m_familyBox, &QComboBox::currentIndexChanged, this, [this] { familyChanged(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_parameterField, &QLineEdit::returnPressed, this, [this] { submit(); });
}

void WindowAdder::familyChanged()
{
    const std::size_t i = std::size_t(m_familyBox->currentIndex());
    const bool parameter = fourier::parameterRange(kFamilies[i].family).has_value();
    m_parameterField->setEnabled(parameter);
    // Text typed but not submitted is dropped: with 9 typed over Kaiser's 8.6, switching to Tukey
    // and back shows 8.6 again.
    m_parameterField->setText(m_accepted[i]);
    m_parameterField->setPlaceholderText(parameter ? rangeText() : QString());
    m_parameterField->setToolTip(
        parameter ? QStringLiteral("%1, with \".\" as decimal point").arg(rangeText())
                  : QStringLiteral("%1 has no parameter").arg(m_familyBox->currentText()));
}

// "β 0…100": the parameter's name and its inclusive range.
QString WindowAdder::rangeText() const
{
    const Family& f = kFamilies[std::size_t(m_familyBox->currentIndex())];
    // The range is dereferenced below without a check, so the current family must have a
    // parameter.
    const auto range = fourier::parameterRange(f.family);
    return QStringLiteral("%1 %2\u2026%3%4")
        .arg(QString::fromUtf8(f.symbol), QString::number(range->low), QString::number(range->high),
             QString::fromUtf8(f.unit));
}

void WindowAdder::submit()
{
    const std::size_t i = std::size_t(m_familyBox->currentIndex());
    const WindowFamily family = kFamilies[i].family;
    const QString typed = m_parameterField->text().trimmed();
    std::string text = textName(family);
    if (fourier::parameterRange(family))
        text += ':' + typed.toStdString();
    fourier::WindowSpec spec;
    try {
        spec = fourier::parseWindowSpec(text);
    } catch (const std::invalid_argument&) {
        // typed was copied before this reset, so the message can still quote the rejected text.
        m_parameterField->setText(m_accepted[i]);
        m_parameterField->selectAll();
        emit refused(QStringLiteral("\u201c%1\u201d is not accepted: %2 takes %3, with \".\" as "
                                    "decimal point.")
                         .arg(typed, m_familyBox->currentText(), rangeText()));
        return;
    }
    // Stored only once parsing has succeeded, so a refused text is never the one restored. A
    // disabled field leaves its family's entry empty.
    if (m_parameterField->isEnabled())
        m_accepted[i] = typed;
    emit requested(spec);
}
