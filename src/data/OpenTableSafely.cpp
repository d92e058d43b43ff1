/*
 * The inner try picks a remedy by the kind of error and opens again; the outer one reports
 * whatever the inner one rethrows or a remedy throws.
 */
#include "data/OpenTableSafely.h"

#include "common/Prompter.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Table.h"

bool OpenTableSafely(Table &table, Prompter &prompter)
{
    if (table.isOpen())
        return false;
    try {
        try {
            table.open();
        } catch (const EngineError &e) {
            if (e.isDamaged()) {
                table.repair();
                table.optimise();
                table.open();
            } else if (e.code() == EngineCode::OlderFormat) {
                table.database().upgradeFileFormat();
                table.open();
            } else {
                throw;
            }
        }
    } catch (const EngineError &e) {
        prompter.error(e.message(), QStringLiteral("Error"));
    }
    // Also reached after a reported error, so true does not prove that the table is open.
    return true;
}
