select e.codigo_empresa,
       i.id_integracao_neogrid,
       i.integracao_neogrid_caminho,
       i.codigo_fornecedor,
       i.layout_integracao,
       i.sigla_nome_arquivo,
       -- What the files' names are made of; export/layouts.cpp puts them together.
       to_char(:data_final, 'YYYYMMDD') data_nome_arquivo,
       concat(to_char(r.agora, 'DDMMYYYYHH24MISS'), to_char(r.agora, 'SSSSS')) hora_nome_arquivo
  from orbex_ven.integracao_neogrid i
  join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
  -- One reading of the server clock for every name of the run (an aggregate
  -- keeps the derived table from being evaluated once per row).
  cross join (select max(server_now()) agora from dual) r
 where i.ativo = 1
   and exists (select 1 from orbex_ven.produto_neogrid p where p.id_integracao_neogrid = i.id_integracao_neogrid)
   and i.id_integracao_neogrid = decode(:id_integracao_neogrid, 0, i.id_integracao_neogrid, :id_integracao_neogrid)
 -- integrations of one company in key order
 order by e.codigo_empresa, i.id_integracao_neogrid
