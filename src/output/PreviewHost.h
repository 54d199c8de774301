#pragma once

namespace hof {

class PreparedReport;

// How report builders reach the preview window without knowing about
// widgets: "load the window" gives its PreparedReport, "show the window" shows
// it. The program installs the preview window (frmPrint) as host; without
// one, a single window-less preview is used and showing does nothing, which
// is what batch runs and tests of the builders want.
class PreviewHost
{
public:
    virtual ~PreviewHost();

    // Loads the window (creating it on first use) and returns its contents.
    virtual PreparedReport &loadPreview() = 0;
    // Shows the window; with waitUntilLeft, returns only after the user left it.
    virtual void showPreview(bool waitUntilLeft) = 0;
    // Takes a shown window out of the user's reach while a new report is
    // built into it (its buttons would act on a half-built document).
    // Does nothing when the window was never made or is not shown.
    virtual void hidePreview() {}
    // Drops the report the preview holds (PreparedReport::dropReport) when a
    // new one is about to be built into it. Does nothing when there is none.
    virtual void dropPreview() {}
};

// The installed host.
PreviewHost &previewHost();
// Installs a host (not owned) and returns the previous one; nullptr restores
// the window-less host.
PreviewHost *setPreviewHost(PreviewHost *host);

} // namespace hof
