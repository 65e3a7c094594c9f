#pragma once

#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Schema.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace meddesk::test {

// Creates catalogued tables (exactly as a new account set has them) in a database.
inline void CreateCatalogueTables(Connection &db, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const TableDef *t = Catalogue::builtIn().table(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        db.execute(GetSQL(*t, db.kind()));
        for (const QString &sql : GetExtraSQL(*t, db.kind()))
            db.execute(sql);
    }
}

} // namespace meddesk::test
