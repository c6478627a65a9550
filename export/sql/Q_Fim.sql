-- Trailer: one E per configuration row (the ERP holds exactly one).
select 'E' registro
  from orbex.config_orbex
