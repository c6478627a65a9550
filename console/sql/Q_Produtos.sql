select pn.id_produto_neogrid,
       pn.codigo_empresa,
       pn.id_integracao_neogrid,
       pn.sequencial_produto,
       pn.integracao_ativa,
       p.codigo_produto,
       p.descricao
  from orbex_ven.produto_neogrid pn
  join orbex_ven.produto p on p.sequencial_produto = pn.sequencial_produto
 where pn.id_integracao_neogrid = :id_integracao_neogrid
