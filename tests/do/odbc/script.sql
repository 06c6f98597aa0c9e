CREATE TABLE t (k INTEGER, v VARCHAR(10));
INSERT INTO t VALUES (1, 'a;b');
INSERT INTO t VALUES (2, 'it''s');
-- a comment before the query
SELECT k, v FROM t ORDER BY k;
INSERT INTO t VALUES (3, 'dropped')
