 select ativa 
   from orbex_ven.entidade 
  where id_entidade = :id_entidade 
