-- The two portable helpers that the module's queries call and Oracle does not
-- have built in. Everything else they use (lpad, rpad, substr, nvl, decode,
-- to_char, trunc, add_months, concat, chr, dual) is Oracle's own.
-- Run by the owner of ORBEX_VEN (re-runnable: every statement replaces or
-- grants again); the two public synonyms need CREATE PUBLIC SYNONYM, which a
-- DBA holds. Both roles of the module execute them.

-- A date plus n days ("the day before" is add_days(d, -1)).
CREATE OR REPLACE FUNCTION orbex_ven.add_days(d IN DATE, n IN NUMBER) RETURN DATE
DETERMINISTIC IS
BEGIN
  RETURN d + n;
END;
/

-- The server's clock, as SYSDATE.
CREATE OR REPLACE FUNCTION orbex_ven.server_now RETURN DATE IS
BEGIN
  RETURN SYSDATE;
END;
/

CREATE OR REPLACE PUBLIC SYNONYM add_days FOR orbex_ven.add_days;
CREATE OR REPLACE PUBLIC SYNONYM server_now FOR orbex_ven.server_now;
GRANT EXECUTE ON orbex_ven.add_days TO orbex_user;
GRANT EXECUTE ON orbex_ven.server_now TO orbex_user;
GRANT EXECUTE ON orbex_ven.add_days TO orbex_neogrid_export;
GRANT EXECUTE ON orbex_ven.server_now TO orbex_neogrid_export;
