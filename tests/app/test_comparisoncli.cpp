// The window comparison's columns on a tone list against what fftbench
// measure --tones --known-tones prints for the same tones, noise,
// quantiser, N, rate, window and estimator: every estimate and error to the
// last bit, bench windows and designed ones, overlapping tones included.
#include "tests/app/clirun.h"

#include "benchcore/randomstate.h"
#include "comparison/comparisonview.h"
#include "frmfft/frmfft.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One setup given to both sides. The same strings are typed into the view and passed to fftbench,
// so each must be spelled in a way both accept.
struct AgreementCase
{
    const char* tones;
    const char* noise;
    const char* quantiser; // empty: none
    int size;
    const char* rate;
    const char* window; // a row of the comparison
    const char* estimator;
};

// A design added as a user adds it: family, parameter, Add.
void addDesign(ComparisonView& view, const char* family, const char* parameter)
{
    auto* families = view.findChild<QComboBox*>(QStringLiteral("FamilyBox"));
    // The family is chosen before the parameter field is looked at, because whether that field is
    // enabled is read afterwards. HFT95 is added with an empty parameter.
    families->setCurrentIndex(families->findText(QString::fromLatin1(family)));
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("ParameterField"));
    if (field->isEnabled())
        field->setText(QString::fromLatin1(parameter));
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("AddButton")), Qt::LeftButton);
}

// setText alone does not send the signals of a finished edit; the Return key does. The ASSERT
// leaves only this helper, so the calling test carries on after a missing field.
void type(ComparisonView& view, const char* name, const QString& text)
{
    auto* edit = view.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(ComparisonCommand, AToneListReadsBitForBitAsMeasureKnownTonesPrintsIt)
{
    // Resets shared random state so the comparison does not depend on which tests ran earlier.
    RandomState = RandomStartValue;
    auto form = std::make_unique<TForm1>();
    // The unique_ptr keeps ownership; Form1 only borrows the pointer.
    Form1 = form.get();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* view = new ComparisonView(form->link(), form.get());
    view->show();
    // The two designs are added once, ahead of the loop, and the last two cases look them up as
    // kaiser:8.6 and hft95.
    addDesign(*view, "Kaiser", "8.6");
    addDesign(*view, "HFT95", "");
    view->sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::toneList));

    for (const AgreementCase c : {AgreementCase{"100.3:1,130.7:0.01,400.5:0.1", "gaussian:1e-4", "",
                                                2048, "1000", "Hamming", "ratio"},
                                  AgreementCase{"1000.3hz:0.9:30:-60,3000.7hz:0.01", "none", "16",
                                                8192, "48000", "Blackman-Harris", "lobe-fit"},
                                  AgreementCase{"50.25:1,52:0.5,700.2:0.001:45", "uniform:3",
                                                "12:2", 4096, "1000", "kaiser:8.6", "quinn2"},
                                  AgreementCase{"20.5:0.7,80.1:0.3", "gaussian:1e-3", "", 256,
                                                "100", "hft95", "dtft-peak"}}) {
        const std::string label = std::string(c.tones) + " " + c.window + " " + c.estimator;
        view->findChild<QComboBox*>(QStringLiteral("SourceSizeBox"))
            ->setCurrentText(QString::number(c.size));
        type(*view, "SourceNoiseEdit", QString::fromLatin1(c.noise));
        type(*view, "SourceQuantiserEdit", QString::fromLatin1(c.quantiser));
        type(*view, "SourceRateEdit", QString::fromLatin1(c.rate));
        // The tones go in last and the note is read only after that, so a passing mix of this
        // case's values with the previous one's is not judged.
        type(*view, "SourceTonesEdit", QString::fromLatin1(c.tones));
        // Text in the note means the input was not taken as typed, and the rows could still show
        // something else.
        ASSERT_EQ(view->sourceNote()->text(), QString())
            << label << ": " << view->sourceNote()->text().toStdString();
        view->estimatorBox()->setCurrentText(QString::fromLatin1(c.estimator));
        const ComparisonModel& model = *view->model();
        // Stays -1 if no row has exactly this name, which the assertion below turns into a failure
        // instead of a bad index.
        int row = -1;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.rows()[std::size_t(r)].name == QLatin1String(c.window))
                row = r;
        ASSERT_GE(row, 0) << label;
        // A reference into the model, good only while the model is left alone; nothing below
        // touches the view until the next case.
        const std::vector<ToneReading>& shown = model.rows()[std::size_t(row)].tones;

        QStringList args{"measure",
                         "--tones",
                         QString::fromLatin1(c.tones),
                         "--noise-model",
                         QString::fromLatin1(c.noise),
                         "--size",
                         QString::number(c.size),
                         "--rate",
                         QString::fromLatin1(c.rate),
                         "--window",
                         QString::fromLatin1(c.window),
                         "--estimator",
                         QString::fromLatin1(c.estimator),
                         "--known-tones",
                         "--format",
                         "json"};
        // Tests the first character, so an empty quantiser leaves the option out altogether.
        if (*c.quantiser)
            args << "--quantize" << QString::fromLatin1(c.quantiser);
        const clirun::Outcome printed = clirun::fftbench(args);
        ASSERT_EQ(printed.exitCode, 0) << label << ": " << printed.err.toStdString();
        // Output that is not valid JSON yields an empty array here, which the size check then
        // catches.
        const QJsonArray rows = QJsonDocument::fromJson(printed.out)["rows"].toArray();
        ASSERT_EQ(qsizetype(shown.size()), rows.size()) << label;
        int estimated = 0;
        for (qsizetype t = 0; t < rows.size(); ++t) {
            const QJsonObject tone = rows[t].toObject();
            const ToneReading& reading = shown[std::size_t(t)];
            const bool ok = reading.error.state == ComponentRow::State::Estimated;
            EXPECT_EQ(tone["status"].toString() == "ok", ok) << label << " tone " << t;
            EXPECT_EQ(tone["tone"].toInt(), t + 1) << label;
            if (!ok) {
                // isNull() holds for an explicit JSON null only, so the key must be present even
                // when there is no estimate.
                EXPECT_TRUE(tone["error_lines"].isNull()) << label << " tone " << t;
                continue;
            }
            ++estimated;
            // Compared with EXPECT_EQ and no tolerance, so the printed digits must read back as
            // the very same double.
            EXPECT_EQ(reading.error.lineError, tone["error_lines"].toDouble()) << label << t;
            EXPECT_EQ(reading.error.amplitudeError, tone["error_percent"].toDouble())
                << label << " tone " << t;
            EXPECT_EQ(reading.estimatedLine, tone["estimated_line"].toDouble()) << label << t;
            EXPECT_EQ(reading.estimatedAmplitude, tone["estimated_amplitude"].toDouble())
                << label << " tone " << t;
        }
        // Without this a case in which no tone was estimated would pass without comparing a single
        // number.
        EXPECT_GE(estimated, 1) << label;
    }
}

} // namespace
