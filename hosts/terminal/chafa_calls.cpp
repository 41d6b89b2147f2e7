/*
 * Finds the module's entry function and calls it for the table of functions; without an entry the
 * result is nullptr.
 */
#include "hosts/terminal/chafa_calls.h"

#include "process/host_module.h"

namespace planeview {

const chafa_functions* chafa_calls(std::string& error)
{
    const auto entry = reinterpret_cast<chafa_entry_function>(process::host_module_entry(chafa_module_file, chafa_module_entry, error));
    return entry ? entry() : nullptr;
}

} // namespace planeview
