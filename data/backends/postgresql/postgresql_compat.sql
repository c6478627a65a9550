-- Oracle-semantics SQL functions for PostgreSQL 15, in the module's schema orbex_ven.
-- The twin of data/sqlite_functions.cpp: the same queries give the same text on both backends.
-- Re-runnable: every statement is CREATE OR REPLACE. Run by the owner of orbex_ven (no
-- superuser, nothing in public); the schema must exist.
--
-- Name resolution. The module's sessions search orbex_ven before pg_catalog
-- (SET search_path = orbex_ven, pg_catalog, public), so where PostgreSQL has a built-in of
-- the exact same signature (lpad(text,integer,text), substr(text,...),
-- replace(text,text,text), to_char(timestamp,text)) the version below wins. Under a search
-- path with pg_catalog first, the built-ins differ from Oracle only on edge cases: '' is
-- not null, substr with start <= 0, replace with a null replacement, and
-- to_char(timestamp, 'SSSSS') is not zero-padded.
-- Numbers, dates, bigint parameters and unknown literals always reach the functions
-- below because no built-in accepts them.
-- Every body names pg_catalog explicitly, so it works whatever the search path.

-- Plain decimal text of a number, as Oracle writes it: 25000.0 -> '25000', -0.50 -> '-0.5'.
CREATE OR REPLACE FUNCTION orbex_ven.ora_number_text(numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT pg_catalog.trim_scale($1)::text
$$;

------------------------------------------------------------------------------
-- lpad / rpad: x number or text, n characters, pad text or number (default ' ').
-- Null or '' x or pad, or n < 1, gives null; a longer x is cut to its first n characters.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.lpad(text, integer, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $1 = '' OR $3 = '' THEN NULL ELSE pg_catalog.lpad($1, $2, $3) END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.lpad(text, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $1 = '' THEN NULL ELSE pg_catalog.lpad($1, $2, ' ') END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.lpad(text, integer, numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $1 = '' THEN NULL
            ELSE pg_catalog.lpad($1, $2, pg_catalog.trim_scale($3)::text) END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.lpad(numeric, integer, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $3 = '' THEN NULL
            ELSE pg_catalog.lpad(pg_catalog.trim_scale($1)::text, $2, $3) END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.lpad(numeric, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 THEN NULL ELSE pg_catalog.lpad(pg_catalog.trim_scale($1)::text, $2, ' ') END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.lpad(numeric, integer, numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 THEN NULL
            ELSE pg_catalog.lpad(pg_catalog.trim_scale($1)::text, $2, pg_catalog.trim_scale($3)::text) END
$$;

CREATE OR REPLACE FUNCTION orbex_ven.rpad(text, integer, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $1 = '' OR $3 = '' THEN NULL ELSE pg_catalog.rpad($1, $2, $3) END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.rpad(text, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $1 = '' THEN NULL ELSE pg_catalog.rpad($1, $2, ' ') END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.rpad(text, integer, numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $1 = '' THEN NULL
            ELSE pg_catalog.rpad($1, $2, pg_catalog.trim_scale($3)::text) END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.rpad(numeric, integer, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 OR $3 = '' THEN NULL
            ELSE pg_catalog.rpad(pg_catalog.trim_scale($1)::text, $2, $3) END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.rpad(numeric, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 THEN NULL ELSE pg_catalog.rpad(pg_catalog.trim_scale($1)::text, $2, ' ') END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.rpad(numeric, integer, numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 < 1 THEN NULL
            ELSE pg_catalog.rpad(pg_catalog.trim_scale($1)::text, $2, pg_catalog.trim_scale($3)::text) END
$$;

------------------------------------------------------------------------------
-- substr(x, start[, len]): start 0 acts as 1, a negative start counts from the end,
-- len < 1 gives null, an empty result is null.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.substr(text, integer, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $3 < 1 THEN NULL
            WHEN $2 > 0 THEN nullif(pg_catalog.substr($1, $2, $3), '')
            WHEN $2 = 0 THEN nullif(pg_catalog.substr($1, 1, $3), '')
            WHEN -$2 > pg_catalog.length($1) THEN NULL
            ELSE nullif(pg_catalog.substr($1, pg_catalog.length($1) + $2 + 1, $3), '') END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.substr(text, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN $2 > 0 THEN nullif(pg_catalog.substr($1, $2), '')
            WHEN $2 = 0 THEN nullif($1, '')
            WHEN -$2 > pg_catalog.length($1) THEN NULL
            ELSE nullif(pg_catalog.substr($1, pg_catalog.length($1) + $2 + 1), '') END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.substr(numeric, integer, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT orbex_ven.substr(pg_catalog.trim_scale($1)::text, $2, $3)
$$;
CREATE OR REPLACE FUNCTION orbex_ven.substr(numeric, integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT orbex_ven.substr(pg_catalog.trim_scale($1)::text, $2)
$$;

-- length of a number: the length of its plain decimal text.
CREATE OR REPLACE FUNCTION orbex_ven.length(numeric) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT pg_catalog.length(pg_catalog.trim_scale($1)::text)
$$;

------------------------------------------------------------------------------
-- nvl(a, b): b when a is null ('' counts as null for text).
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.nvl(anycompatible, anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT coalesce($1, $2)
$$;
CREATE OR REPLACE FUNCTION orbex_ven.nvl(text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT nullif(coalesce(nullif($1, ''), $2), '')
$$;

------------------------------------------------------------------------------
-- decode(x, s1, r1[, s2, r2 ...][, default]), 1 to 4 pairs, null matches null.
-- x and the search values may be of any mutually compatible types; the results are
-- text, numeric, date or timestamp (an overload each).
------------------------------------------------------------------------------
DO $$
DECLARE
    rtype text;
    pairs int;
    withdefault boolean;
    args text;
    body text;
    n int;
BEGIN
    FOREACH rtype IN ARRAY ARRAY['text', 'numeric', 'date', 'timestamp'] LOOP
        FOR pairs IN 1..4 LOOP
            FOREACH withdefault IN ARRAY ARRAY[false, true] LOOP
                args := 'anycompatible';
                body := 'SELECT CASE';
                FOR i IN 1..pairs LOOP
                    args := args || ', anycompatible, ' || rtype;
                    body := body || format(' WHEN $1 IS NOT DISTINCT FROM $%s THEN $%s', 2 * i, 2 * i + 1);
                END LOOP;
                n := 2 * pairs + 1;
                IF withdefault THEN
                    args := args || ', ' || rtype;
                    body := body || format(' ELSE $%s', n + 1);
                END IF;
                body := body || ' END';
                EXECUTE format('CREATE OR REPLACE FUNCTION orbex_ven.decode(%s) RETURNS %s '
                               'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS %L', args, rtype, body);
            END LOOP;
        END LOOP;
    END LOOP;
END
$$;

------------------------------------------------------------------------------
-- to_char
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.to_char(numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT pg_catalog.trim_scale($1)::text
$$;
CREATE OR REPLACE FUNCTION orbex_ven.to_char(text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT nullif($1, '')
$$;
CREATE OR REPLACE FUNCTION orbex_ven.to_char(date) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT pg_catalog.to_char($1::timestamp, 'YYYY-MM-DD')
$$;
CREATE OR REPLACE FUNCTION orbex_ven.to_char(timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT pg_catalog.to_char($1, 'YYYY-MM-DD HH24:MI:SS')
$$;
-- Oracle's SSSSS (seconds since midnight) is zero-padded to 5 digits; PostgreSQL's is not.
CREATE OR REPLACE FUNCTION orbex_ven.to_char(timestamp, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CASE WHEN pg_catalog.strpos(pg_catalog.upper($2), 'SSSSS') = 0 THEN pg_catalog.to_char($1, $2)
            ELSE pg_catalog.to_char($1, pg_catalog.regexp_replace($2, 'SSSSS',
                     '"' || pg_catalog.lpad(pg_catalog.to_char($1, 'SSSSS'), 5, '0') || '"', 'gi')) END
$$;
-- A date without time zone: no detour through timestamptz (a midnight that a DST change skips).
CREATE OR REPLACE FUNCTION orbex_ven.to_char(date, text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT orbex_ven.to_char($1::timestamp, $2)
$$;

------------------------------------------------------------------------------
-- trunc(date) -> the date (midnight). trunc(numeric[, n]) is built in.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.trunc(date) RETURNS date
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT $1
$$;
CREATE OR REPLACE FUNCTION orbex_ven.trunc(timestamp) RETURNS date
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT $1::date
$$;

------------------------------------------------------------------------------
-- add_months(d, n): n truncated to whole months; the last day of a month, or a day
-- that the target month lacks, gives the last day of the target month.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.add_months(date, numeric) RETURNS date
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN pg_catalog.date_part('day', $1 + 1) = 1
            THEN (pg_catalog.date_trunc('month', $1::timestamp)
                  + pg_catalog.make_interval(months => pg_catalog.trunc($2)::integer + 1)
                  - interval '1 day')::date
            ELSE ($1::timestamp + pg_catalog.make_interval(months => pg_catalog.trunc($2)::integer))::date END
$$;
CREATE OR REPLACE FUNCTION orbex_ven.add_months(timestamp, numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT orbex_ven.add_months($1::date, $2) + ($1 - pg_catalog.date_trunc('day', $1))
$$;

------------------------------------------------------------------------------
-- add_days(d, n): d plus n days (Oracle's d + n). A date stays a date (a fraction of
-- a day is dropped, as trunc(d + n)); a timestamp keeps its time and takes fractions.
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.add_days(date, numeric) RETURNS date
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT ($1::timestamp + $2 * interval '1 day')::date
$$;
CREATE OR REPLACE FUNCTION orbex_ven.add_days(timestamp, numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT $1 + $2 * interval '1 day'
$$;

------------------------------------------------------------------------------
-- server_now(): the server's local date and time, to the second (Oracle's SYSDATE),
-- taken at the start of the statement. Tests fix it with
-- SET orbex.server_clock = '2024-05-06 07:08:09' (RESET / '' returns to the real clock).
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.server_now() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT coalesce(
           nullif(pg_catalog.current_setting('orbex.server_clock', true), '')::timestamp,
           pg_catalog.date_trunc('second', pg_catalog.statement_timestamp()::timestamp))
$$;

------------------------------------------------------------------------------
-- concat(a, b[, ...]): a null part contributes nothing, numbers as plain decimal text,
-- an empty result is null. The built-in concat("any") would write numeric 25000.0 as
-- '25000.0'; these overloads (every text/numeric mix of 2 to 5 arguments) are chosen
-- ahead of it. Other types (dates, ...) still go to the built-in.
------------------------------------------------------------------------------
DO $$
DECLARE
    k int;
    mask int;
    args text;
    body text;
BEGIN
    FOR k IN 2..5 LOOP
        FOR mask IN 0..(1 << k) - 1 LOOP
            args := '';
            body := '';
            FOR i IN 1..k LOOP
                IF i > 1 THEN
                    args := args || ', ';
                    body := body || ' || ';
                END IF;
                IF (mask >> (i - 1)) & 1 = 1 THEN
                    args := args || 'numeric';
                    body := body || format('coalesce(pg_catalog.trim_scale($%s)::text, '''')', i);
                ELSE
                    args := args || 'text';
                    body := body || format('coalesce($%s, '''')', i);
                END IF;
            END LOOP;
            EXECUTE format('CREATE OR REPLACE FUNCTION orbex_ven.concat(%s) RETURNS text '
                           'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS %L',
                           args, 'SELECT nullif(' || body || ', '''')');
        END LOOP;
    END LOOP;
END
$$;

------------------------------------------------------------------------------
-- chr(n) for a numeric or bigint code; replace(x, s) and replace with a null
-- replacement (Oracle removes s).
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION orbex_ven.chr(numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT pg_catalog.chr(pg_catalog.trunc($1)::integer)
$$;
CREATE OR REPLACE FUNCTION orbex_ven.replace(text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT nullif(CASE WHEN $2 IS NULL OR $2 = '' THEN $1
                              ELSE pg_catalog.replace($1, $2, '') END, '')
$$;
CREATE OR REPLACE FUNCTION orbex_ven.replace(text, text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT nullif(CASE WHEN $2 IS NULL OR $2 = '' THEN $1
                              ELSE pg_catalog.replace($1, $2, coalesce($3, '')) END, '')
$$;

------------------------------------------------------------------------------
-- DUAL: one row, DUMMY = 'X'.
------------------------------------------------------------------------------
CREATE OR REPLACE VIEW orbex_ven.dual AS SELECT 'X'::varchar(1) AS dummy;
-- Readable by every login, as Oracle's is.
GRANT SELECT ON orbex_ven.dual TO PUBLIC;
