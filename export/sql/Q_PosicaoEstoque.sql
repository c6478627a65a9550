-- Stock position on the period's first day: the balance of the company's
-- default warehouse at the end of the day before, never below zero, in
-- thousandths. A company without sales parameters lists nothing.
select 'V' tipo_registro,
       s.cnpj_empresa,
       s.cnpj_fornecedor,
       s.numero_cod_barras,
       null numero_lote,
       null validade_lote,
       case when s.estoque < 0 then 0 else s.estoque end * 1000 quantidade_estoque,
       'H' tipo_estoque,
       s.data_estoque
  from (select i.codigo_empresa,
               orbex.so_numero(e.cgc) cnpj_empresa,
               orbex.so_numero(f.cgc) cnpj_fornecedor,
               nvl((select min(pean.codigo_ean)
                      from orbex_ven.produto_ean pean
                     where pean.sequencial_produto = pro.sequencial_produto
                       and pean.codigo_empresa = i.codigo_empresa
                       and pean.padrao in ('13', '14')), pro.codigo_produto) numero_cod_barras,
               orbex_mat.estoque_atual_almoxarifado(pro.codigo_material, p.almoxarifado_padrao,
                                                    add_days(:data_inicial, -1)) estoque,
               to_char(:data_inicial, 'YYYYMMDD') data_estoque,
               pro.codigo_produto codigo_produto,
               pr.id_produto_neogrid id_produto_neogrid
          from orbex_ven.integracao_neogrid i
          join orbex_fis.empresa e on e.codigo_empresa = i.codigo_empresa
          join orbex_mat.fornecedor f on f.codigo_fornecedor = i.codigo_fornecedor
          join orbex_ven.parametros p on p.codigo_empresa = i.codigo_empresa
          join orbex_ven.produto_neogrid pr on pr.id_integracao_neogrid = i.id_integracao_neogrid
          join orbex_ven.produto pro on pro.sequencial_produto = pr.sequencial_produto
         where i.id_integracao_neogrid = :id_integracao_neogrid) s
 -- by product code, so files of the same data are identical
 order by s.codigo_empresa, s.codigo_produto, s.id_produto_neogrid
