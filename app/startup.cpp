#include "app/startup.h"

#include "comparison/comparisonopener.h"
#include "frmfft/benchlink.h"
#include "signalview/recordingopener.h"

std::unique_ptr<TForm1> startMainWindow(const QString& recording)
{
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    // The form asks for the comparison; the program is what answers.
    auto* comparison = new ComparisonOpener(form->link(), *form);
    auto* recordings = new RecordingOpener(form->link(), *form);
    comparison->setRecordings(recordings);
    // After the first cycle, not before: the Signal window, activated at
    // once, would take the activation the first cycle waits for. Queued, so
    // that an error box's event loop does not run inside the cycle.
    if (!recording.isEmpty())
        QObject::connect(
            &form->link(), &BenchLink::cycleFinished, recordings,
            [recordings, recording] { recordings->open(recording); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    form->show();
    // Without a window manager a window is not activated by being shown, and
    // the first cycle runs at the first activation. No cycle is run on show
    // instead: where activation comes late, that cycle would come before it.
    form->activateWindow();
    return form;
}
