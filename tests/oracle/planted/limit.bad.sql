-- LIMIT instead of FETCH FIRST.
select n.numero_nota, nvl(i.quantidade, 0) QUANTIDADE, to_char(n.data_emissao, 'YYYYMMDD') DATA
  from orbex_nfe.nota_fiscal n
  join orbex_nfe.item_nota_fiscal i on i.id_nota_fiscal = n.id_nota_fiscal
 where n.codigo_empresa = :empresa
   and n.data_emissao between :data_inicial and :data_final
 order by n.numero_nota limit 10
