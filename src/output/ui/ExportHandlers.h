#pragma once

namespace hof {

// Connects the preview window's export buttons to the exports.
class ExportHandlers
{
public:
    static void install();
};

} // namespace hof
