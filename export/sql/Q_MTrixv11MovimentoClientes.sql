-- One D record per customer group of the period, with the customer's share
-- of the file's total, from the period's lines (Q_LinhasPeriodo) of a company
-- with sales parameters. Cancelled invoices count here; returns subtract.
-- Free texts lose ';', ':', CR and LF (contact and telephone also TAB).
-- A field without a value is written as blanks of its width, so every
-- record has its 326 characters (a customer without a telephone included).
select g.tipo_registro tipo_registro,
       nvl(lpad(substr(g.cnpj_empresa, 1, 14), 14, '0'), rpad(' ', 14, ' ')) cnpj_empresa,
       nvl(rpad(substr(g.cnpj_cliente, 1, 18), 18, ' '), rpad(' ', 18, ' ')) cnpj_cliente,
       nvl(rpad(substr(g.razao_social, 1, 40), 40, ' '), rpad(' ', 40, ' ')) razao_social_cliente,
       nvl(rpad(substr(replace(replace(replace(replace(g.endereco, ';', ''), ':', ''), chr(10), ''), chr(13), ''),
                       1, 40), 40, ' '), rpad(' ', 40, ' ')) endereco_cliente,
       nvl(rpad(substr(replace(replace(replace(replace(g.bairro, ';', ''), ':', ''), chr(10), ''), chr(13), ''),
                       1, 30), 30, ' '), rpad(' ', 30, ' ')) bairro_cliente,
       case when g.cep is null then rpad(' ', 9, ' ')
            else concat(concat(substr(lpad(g.cep, 8, '0'), 1, 5), '-'), substr(lpad(g.cep, 8, '0'), 6, 3))
       end cep_cliente,
       nvl(rpad(substr(replace(replace(replace(replace(g.cidade, ';', ''), ':', ''), chr(10), ''), chr(13), ''),
                       1, 30), 30, ' '), rpad(' ', 30, ' ')) cidade_cliente,
       nvl(rpad(substr(replace(replace(replace(replace(g.estado, ';', ''), ':', ''), chr(10), ''), chr(13), ''),
                       1, 30), 30, ' '), rpad(' ', 30, ' ')) estado_cliente,
       rpad(nvl(substr(replace(replace(replace(replace(replace(nvl(g.contato, ' '), ';', ''), ':', ''),
                                                       chr(10), ''), chr(13), ''), chr(9), ''),
                       1, 20), ' '), 20, ' ') contato_cliente,
       nvl(rpad(substr(replace(replace(replace(replace(replace(g.fone, ';', ''), ':', ''), chr(10), ''), chr(13), ''),
                               chr(9), ''),
                       1, 40), 40, ' '), rpad(' ', 40, ' ')) telefone_cliente,
       nvl(rpad(substr(g.cnpj_cliente, 1, 18), 18, ' '), rpad(' ', 18, ' ')) cnpj_cliente,
       nvl(rpad(substr(replace(replace(replace(replace(g.setor_entrega, ';', ''), ':', ''), chr(10), ''), chr(13), ''),
                       1, 10), 10, ' '), rpad(' ', 10, ' ')) setor_entrega,
       rpad(' ', 10, ' ') reservado,
       rpad(substr(nvl(to_char(g.codigo_tipo_cliente), '999'), 1, 10), 10, ' ') codigo_segmento,
       -- Share in hundredths of a percent: "ddd.dd", or "-dd.dd" down to -99.99;
       -- a zero total gives every customer 0. A share of -100 % or less, or of
       -- 1000 % or more, does not fit: the ESTOURO_ columns (not written) name
       -- it and the record writer fails the file.
       case when g.valor_total = 0 then '000.00'
            when g.parcela is null then rpad(' ', 6, ' ')
            when g.parcela < 0
            then concat(concat('-', substr(lpad(abs(g.parcela), 4, '0'), 1, 2)),
                        concat('.', substr(lpad(abs(g.parcela), 4, '0'), 3, 2)))
            else concat(concat(substr(lpad(g.parcela, 5, '0'), 1, 3), '.'), substr(lpad(g.parcela, 5, '0'), 4, 2))
       end representatividade,
       case when g.valor_total <> 0 and (g.parcela <= -10000 or g.parcela >= 100000) then 'representatividade'
       end estouro_campo,
       case when g.valor_total <> 0 and (g.parcela <= -10000 or g.parcela >= 100000) then g.parcela / 100
       end estouro_valor,
       case when g.valor_total <> 0 and (g.parcela <= -10000 or g.parcela >= 100000)
            then concat(concat(concat('cliente ', g.cnpj_cliente), ' '), g.razao_social)
       end estouro_registro
  from (select t.tipo_registro, t.cnpj_empresa, t.cnpj_cliente, t.razao_social, t.endereco, t.bairro, t.cep,
               t.cidade, t.estado, t.contato, t.fone, t.setor_entrega, t.codigo_tipo_cliente,
               sum(sum(t.total_item)) over () valor_total,
               round(sum(t.total_item) / nullif(sum(sum(t.total_item)) over (), 0) * 100, 2) * 100 parcela
          from (select 'D' tipo_registro,
                       orbex.so_numero(e.cgc) cnpj_empresa,
                       orbex.so_numero(c.cgc) cnpj_cliente,
                       substr(c.razao_social, 1, 60) razao_social,
                       substr(c.nome_fantazia, 1, 60) nome_fantasia,
                       c.uf estado,
                       c.cidade cidade,
                       c.bairro bairro,
                       concat(concat(c.endereco, ' '), c.numero) endereco,
                       to_char(c.data_cadastro, 'YYYYMMDD') data_cadastro,
                       orbex.so_numero(k.cep_dest) cep,
                       substr(c.contato, 1, 60) contato,
                       et.fone fone,
                       nvl(se.descricao, c.cidade) setor_entrega,
                       k.total_item total_item,
                       tc.codigo_tipo_cliente codigo_tipo_cliente
                  -- The lines summed per customer and postal code from the keys
                  -- alone; the texts are made per customer, not per line.
                  from (select l.codigo_cliente, l.codigo_empresa, l.cep_dest,
                               sum(case when l.operacao = 'V' then l.total_item else 0 end) total_item
                          from linha_periodo_neogrid l
                         where l.id_integracao_neogrid = :id_integracao_neogrid
                           and l.ramo = 'V'
                           and l.tem_parametros = 1
                           and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
                         group by l.codigo_cliente, l.codigo_empresa, l.cep_dest
                        union all
                        select l.codigo_cliente, l.codigo_empresa, l.cep_dest,
                               sum(l.total_item * (-1)) total_item
                          from linha_periodo_neogrid l
                         where l.id_integracao_neogrid = :id_integracao_neogrid
                           and l.ramo = 'D'
                           and l.tem_parametros = 1
                           and l.data_emissao >= :data_inicial and l.data_emissao < add_days(:data_final, 1)
                         group by l.codigo_cliente, l.codigo_empresa, l.cep_dest) k
                  join orbex_fin.cliente c on c.codigo_cliente = k.codigo_cliente
                  join orbex_fis.empresa e on e.codigo_empresa = k.codigo_empresa
                  join orbex_ven.entidade et on et.id_entidade = c.id_entidade
                  left join orbex_ven.setor_entrega se on se.id_setor_entrega = c.id_setor_entrega
                  left join orbex_fin.tipo_cliente tc on tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente) t
         group by t.tipo_registro, t.cnpj_cliente, t.razao_social, t.nome_fantasia, t.estado, t.cidade, t.bairro,
                  t.endereco, t.data_cadastro, t.cep, t.contato, t.cnpj_empresa, t.fone, t.setor_entrega,
                  t.codigo_tipo_cliente) g
 -- By name; the grouped fields settle equal names, so the order is total.
 order by g.razao_social nulls last, g.cnpj_cliente nulls last, g.cep nulls last, g.endereco nulls last,
          g.bairro nulls last, g.cidade nulls last, g.estado nulls last, g.contato nulls last, g.fone nulls last,
          g.setor_entrega nulls last, g.codigo_tipo_cliente nulls last
