select t.codigo_fornecedor "Código",
       t.razao_social "Nome"
  from (select f.codigo_fornecedor,
               f.razao_social,
               case when substr(f.cgc, 1, 8) = substr(fm.cgc, 1, 8) then 0 else 1 end ordem
          from orbex_ven.integracao_neogrid i
          join orbex_mat.fornecedor fm on fm.codigo_fornecedor = i.codigo_empresa
          join orbex_mat.fornecedor f on f.codigo_fornecedor <> i.codigo_fornecedor
         where i.id_integracao_neogrid = :id_integracao_neogrid
           and not exists (select 1
                             from orbex_ven.integracao_neogrid_filiais nf
                            where nf.id_integracao_neogrid = i.id_integracao_neogrid
                              and nf.codigo_fornecedor = f.codigo_fornecedor)) t
 order by t.ordem, t.razao_social
