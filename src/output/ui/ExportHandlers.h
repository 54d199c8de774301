#pragma once

namespace hof {

struct LocalConfig;

// Connects the preview window's export buttons to the exports. The workbook
// template is looked for in config's program folder and the CSV character
// set read from its IDPARAM.INI (PARAM/CsvCharset) at each save; config must
// outlive the window.
class ExportHandlers
{
public:
    static void install(const LocalConfig &config);
};

} // namespace hof
