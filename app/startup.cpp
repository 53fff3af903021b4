#include "app/startup.h"

#include "comparison/comparisonopener.h"
#include "signalview/recordingopener.h"

std::unique_ptr<TForm1> startMainWindow()
{
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    // The form asks for the comparison; the program is what answers.
    auto* comparison = new ComparisonOpener(form->link(), *form);
    comparison->setRecordings(new RecordingOpener(form->link(), *form));
    form->show();
    // Without a window manager a window is not activated by being shown, and
    // the first cycle runs at the first activation. No cycle is run on show
    // instead: where activation comes late, that cycle would come before it.
    form->activateWindow();
    return form;
}
