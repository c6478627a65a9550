-- The host ERP's session procedures and functions, as a stand-in.
-- Oracle calls them as ORBEX.PKG_ORBEX.SET_EMPRESA etc.; here the package
-- level is folded into the name (orbex.pkg_orbex_set_empresa), the same text
-- that SQLite serves with registered functions. Session state lives in
-- custom settings (orbex.*), which belong to one connection.

CREATE OR REPLACE FUNCTION orbex.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

CREATE OR REPLACE FUNCTION orbex.so_numero(p_numero numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT orbex.so_numero(p_numero::text)
$$;

-- Quantity of the latest balance dated on or before the day; 0 without one.
CREATE OR REPLACE FUNCTION orbex_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric,
                                                                 p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT s.quantidade
                     FROM orbex_mat.saldo_estoque s
                    WHERE s.codigo_material = p_material
                      AND s.codigo_almoxarifado = p_almoxarifado
                      AND s.data_saldo <= p_data
                    ORDER BY s.data_saldo DESC
                    LIMIT 1), 0)
$$;

-- The application role ORBEX_USER is enabled by challenge and response, so
-- that its password never travels: a server that logs statements (all of
-- them, or the one of each error) would log a bound password in full. The
-- module draws a challenge and sends HMAC-SHA256 over it, keyed with the
-- stored verifier (hex SHA-256 of salt and password, which it computes from
-- the password and the salt); the server compares. A challenge is bound to
-- its backend (process id and start time) and to the session's count of
-- draws, and keyed with the verifier, so nothing is written: a read-only
-- session (a hot standby) enables the role too, and a response read from a
-- log answers no other session's challenge.
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

-- The salt of the stored verifier; null when no password is stored.
CREATE OR REPLACE FUNCTION orbex.role_salt() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT r.salt FROM orbex.role_password r WHERE r.role_name = 'ORBEX_USER'
$$;

-- The session's challenge of draw number p_draw, as only the server can make it.
CREATE OR REPLACE FUNCTION orbex.role_challenge_text(p_draw text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT encode(public.hmac(convert_to(pg_backend_pid()::text || ':' || extract(epoch FROM a.backend_start)::text
                                       || ':' || p_draw, 'UTF8'),
                            convert_to(coalesce(r.password_hash, ''), 'UTF8'), 'sha256'), 'hex')
    FROM pg_stat_activity a
    LEFT JOIN orbex.role_password r ON r.role_name = 'ORBEX_USER'
   WHERE a.pid = pg_backend_pid()
$$;
REVOKE ALL ON FUNCTION orbex.role_challenge_text(text) FROM PUBLIC;

-- A new challenge for this session; it replaces an earlier one.
CREATE OR REPLACE FUNCTION orbex.role_challenge() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_draw text := (coalesce(nullif(current_setting('orbex.role_draw', true), ''), '0')::bigint + 1)::text;
  v_challenge text;
BEGIN
  v_challenge := orbex.role_challenge_text(v_draw);
  -- Null when the functions' owner may not see this session's start, which
  -- only a superuser or a member of the session's role or of
  -- pg_read_all_stats may.
  IF v_challenge IS NULL THEN
    RAISE EXCEPTION 'cannot draw a challenge for role ORBEX_USER: the owner of orbex.role_challenge_text cannot see this session in pg_stat_activity (grant it pg_read_all_stats)'
      USING ERRCODE = '42501';
  END IF;
  PERFORM set_config('orbex.role_draw', v_draw, false);
  PERFORM set_config('orbex.role_challenge_open', '1', false);
  RETURN v_challenge;
END
$$;

-- Enables the role when the response answers this session's challenge; an
-- answer, right or wrong, uses the challenge up. The error never repeats
-- what was sent.
CREATE OR REPLACE FUNCTION orbex.enable_role(p_response text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_open boolean := coalesce(current_setting('orbex.role_challenge_open', true) = '1', false);
  v_hash text;
BEGIN
  PERFORM set_config('orbex.role_challenge_open', '0', false);
  SELECT r.password_hash INTO v_hash
    FROM orbex.role_password r
   WHERE r.role_name = 'ORBEX_USER';
  -- A challenge the server cannot make again (null) refuses: a null
  -- comparison must never enable the role.
  IF coalesce(p_response, '') = '' OR NOT v_open OR v_hash IS NULL
     OR NOT coalesce(encode(public.hmac(convert_to(orbex.role_challenge_text(coalesce(current_setting('orbex.role_draw', true), '0')), 'UTF8'),
                                        convert_to(v_hash, 'UTF8'), 'sha256'), 'hex')
                     = lower(p_response), false) THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''ORBEX_USER''' USING ERRCODE = '28P01';
  END IF;
  PERFORM set_config('orbex.role_enabled', '1', false);
END
$$;

CREATE OR REPLACE FUNCTION orbex.role_enabled() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN current_setting('orbex.role_enabled', true) = '1' THEN 1 ELSE 0 END::numeric
$$;

-- The language and format parameters are fixed by the connection already; the
-- call only records that the session was prepared.
CREATE OR REPLACE FUNCTION orbex.set_nls_parameters() RETURNS void
LANGUAGE sql VOLATILE AS $$
  SELECT set_config('orbex.nls_parameters', '1', false);
$$;

CREATE OR REPLACE FUNCTION orbex.nls_parameters_set() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN current_setting('orbex.nls_parameters', true) = '1' THEN 1 ELSE 0 END::numeric
$$;

CREATE OR REPLACE FUNCTION orbex.pkg_orbex_set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql VOLATILE AS $$
  SELECT set_config('orbex.empresa', coalesce(p_empresa::text, ''), false);
$$;

-- Null until the session's company is set.
CREATE OR REPLACE FUNCTION orbex.pkg_orbex_get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('orbex.empresa', true), '')::numeric
$$;

-- Restrictions of the session's user; null when the user has no row.
CREATE OR REPLACE FUNCTION orbex.pkg_orbex_get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT r.no_insert FROM orbex.usuario_restricao r WHERE upper(r.usuario) = upper(session_user)
$$;

CREATE OR REPLACE FUNCTION orbex.pkg_orbex_get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT r.no_update FROM orbex.usuario_restricao r WHERE upper(r.usuario) = upper(session_user)
$$;

CREATE OR REPLACE FUNCTION orbex.pkg_orbex_get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT r.no_delete FROM orbex.usuario_restricao r WHERE upper(r.usuario) = upper(session_user)
$$;

-- 1 when the session's user (or PUBLIC) is granted the company, else 0.
CREATE OR REPLACE FUNCTION orbex.permissao_empresa(p_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1
                             FROM orbex.usuario_empresa u
                            WHERE u.codigo_empresa = p_empresa
                              AND upper(u.usuario) IN (upper(session_user), 'PUBLIC'))
              THEN 1 ELSE 0 END::numeric
$$;
