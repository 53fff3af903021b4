// A main window as the program has it after start (FormFixture), with the
// comparison opened as the program opens it: on the bench's request, through
// a ComparisonOpener the form owns.
#pragma once

#include "compare/comparisonopener.h"
#include "frmfft/benchlink.h"
#include "tests/frmfft/formfixture.h"

class CompareFixture : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_opener = new ComparisonOpener(form().link(), form());
    }

    // What F3 and the charts' menus do.
    void openComparison() { emit form().link().comparisonRequested(); }
    // Null until first opened.
    ComparisonView* comparisonView() const { return m_opener->view(); }

private:
    ComparisonOpener* m_opener = nullptr;
};
