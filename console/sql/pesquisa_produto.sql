select t.*
  from (select p.codigo_produto "Código",
               p.descricao "Descrição",
               p.sequencial_produto "Chave"
          from orbex_ven.produto p
          join orbex_mat.material m on m.codigo_material = p.codigo_material
         where m.situacao <> 'B'
           and not exists (select 1
                             from orbex_ven.produto_neogrid pn
                            where pn.sequencial_produto = p.sequencial_produto
                              and pn.id_integracao_neogrid = :id_integracao_neogrid)
         order by p.codigo_produto) t
