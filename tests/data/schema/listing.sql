SELECT 'field', m.name, p.cid, p.name, p.type, p."notnull", ifnull(p.dflt_value, '-'), p.pk FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' ORDER BY m.name, p.cid;
SELECT 'index', tbl_name, name, ifnull(sql, '(primary key)') FROM sqlite_master WHERE type = 'index' ORDER BY tbl_name, name;
SELECT 'version', * FROM TableVersions ORDER BY TableName;
PRAGMA user_version;
PRAGMA journal_mode;
